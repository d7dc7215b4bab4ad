// The numbers of the resources that the Windows programs carry (zr.rc): the manifest and the
// application icon.
#pragma once

// The manifest that asks for the common controls of version 6 and DPI awareness.
#define ZR_MANIFEST_RESOURCE 1
// The application icon: the "zr" mark in 16, 32, 48 and 256 pixels (tools/make-icon.sh).
#define ZR_ICON_RESOURCE 1
