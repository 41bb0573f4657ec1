#include "app/font_warmup.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

namespace quorvel::app {

namespace {

void warmFontCaches() {
    if (!FcInit()) return;
    // Listing every font reads the caches through, as the font database does when it first
    // fills; their pages are then in memory for it.
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FILE, FC_INDEX,
                                            static_cast<char*>(nullptr));
    if (pattern && objects) {
        if (FcFontSet* fonts = FcFontList(nullptr, pattern, objects)) FcFontSetDestroy(fonts);
    }
    if (objects) FcObjectSetDestroy(objects);
    if (pattern) FcPatternDestroy(pattern);
}

}  // namespace

FontWarmup::FontWarmup() {
    try {
        m_thread = std::thread(warmFontCaches);
    } catch (const std::system_error&) {
        // No thread to spare: the font database reads the caches itself when first used.
    }
}

FontWarmup::~FontWarmup() {
    wait();
}

void FontWarmup::wait() {
    if (m_thread.joinable()) m_thread.join();
}

}  // namespace quorvel::app
