// The render path as it was before it was optimised (reference/), behind the BankRender interface.
#define RENDER_FACTORY makeReferenceRender
#include "BankRenderSetup.h"
