#include "stats_window/stats_page.h"
