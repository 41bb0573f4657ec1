#pragma once

#include <QString>

// Fixed identity of the application, set at build time.
namespace quorvel::host {

inline constexpr const char* kProductName = "Quorvel";
inline constexpr const char* kApplicationId = "com.brenwick.quorvel";
inline constexpr const char* kVersion = QUORVEL_VERSION_STRING;
inline constexpr const char* kVendorBaseUrl = QUORVEL_VENDOR_BASE_URL_STRING;
inline constexpr const char* kNewsletterBaseUrl = QUORVEL_NEWSLETTER_BASE_URL_STRING;
inline constexpr bool kRelaxedEnforcement = QUORVEL_RELAXED_ENFORCEMENT_VALUE;

struct AppIdentity {
    QString productName = QString::fromLatin1(kProductName);
    QString applicationId = QString::fromLatin1(kApplicationId);
    QString version = QString::fromLatin1(kVersion);
};

// Applies the identity to the running QCoreApplication (name, organisation domain, version).
void applyAppIdentity();

// The per-user application-data folder followed by the application identifier
// ($XDG_DATA_HOME/com.brenwick.quorvel on Linux). Empty when it cannot be resolved.
QString appDataFolder();

}  // namespace quorvel::host
