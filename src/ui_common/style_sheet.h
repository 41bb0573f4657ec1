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

}  // namespace quorvel::ui
