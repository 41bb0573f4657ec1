// Built only by the layering test, and meant to fail: the guidance library sits below the
// session, so the session's headers are out of its reach.
#include "session/session_ports.h"
