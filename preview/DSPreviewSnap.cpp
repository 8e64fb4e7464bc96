// Placeholder until the snapshot lands.
#include "preview/DSPreview.h"

std::shared_ptr<ole::IPictureDisp> DSPreview::Snap() { return nullptr; }
