#pragma once

#include <QString>

// Style sheets live as .qss files among the compiled-in resources (resources/styles/), one per
// window. They may name the shared palette's colours as tokens: @accent and @accent-deep.
namespace quorvel::ui {

// The style sheet at `resourcePath` with its tokens replaced by their colours; empty (and
// logged) when the resource is missing.
QString loadStyleSheet(const QString& resourcePath);

// Replaces the palette tokens in `sheet`.
QString expandPaletteTokens(QString sheet);

// `sheet` without the rules of which every selector begins with `scope`, a compound such as
// `#main-root[dark-surface="true"]`. While that condition does not hold, none of those rules can
// match; and a style sheet weighs each of its rules for every widget it styles, so leaving them
// out makes styling cheaper and changes nothing drawn. Comments are dropped with them. A sheet
// has no braces inside its strings.
QString withoutRulesScopedTo(const QString& sheet, const QString& scope);

}  // namespace quorvel::ui
