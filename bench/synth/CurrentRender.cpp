// Today's render path behind the BankRender interface.
#define RENDER_FACTORY makeCurrentRender
#include "BankRenderSetup.h"
