// The client's entry point. --help, --version and unknown options are answered
// here, before the toolkit opens the display or the boot makes the
// configuration directory; otherwise the toolkit creates kest_wx and runs it.
#include "app/command_line.h"
#include "app/kest_wx.h"
#include "app/toolkit_environment.h"

wxIMPLEMENT_APP_NO_MAIN(kest_wx);

int main(int argc, char** argv) {
    int status = handle_early_command_line(argc, argv, stdout, stderr);
    if (status >= 0) return status;
    wxDISABLE_DEBUG_SUPPORT();
    prepare_toolkit_environment();
    return wxEntry(argc, argv);
}
