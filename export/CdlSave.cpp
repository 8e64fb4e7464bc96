// Placeholder until the save dialog lands.
#include "export/CdlSave.h"

CdlSave::CdlSave() = default;
bool CdlSave::ShowSave(toolkit::WindowHandle) { return true; }
