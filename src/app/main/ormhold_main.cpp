// The client's entry point: the toolkit creates kest_wx and runs it.
#include "app/kest_wx.h"

wxIMPLEMENT_APP(kest_wx);
