#pragma once

#include <QByteArray>

// A process environment variable that holds a value only for as long as it is wanted: set when
// nobody set it before, and taken away again by restore() (or at the end of the scope), so that
// programs started later (a browser for a link) never see it. A value somebody else set is left
// alone throughout.
namespace quorvel::host {

class EnvironmentDefault {
public:
    EnvironmentDefault(const char* name, const QByteArray& value);
    ~EnvironmentDefault();
    EnvironmentDefault(const EnvironmentDefault&) = delete;
    EnvironmentDefault& operator=(const EnvironmentDefault&) = delete;

    // True while this object's value is in place.
    bool isApplied() const { return m_applied; }
    void restore();

private:
    const char* m_name;
    bool m_applied = false;
};

}  // namespace quorvel::host
