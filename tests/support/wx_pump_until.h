// Waiting in a window test for something the toolkit's events bring about.
#pragma once

#include "support/client_process.h"
#include "support/wx_test_init.h"

// Handles the toolkit's events until the check holds: at most ten seconds
// (longer in a sanitized build); the last word is the check's.
template <typename check_fn>
bool wx_pump_until(check_fn check) {
    for (int i = 0; i < 200 * client_test::wait_scale && !check(); ++i) wx_test_pump(50);
    return check();
}
