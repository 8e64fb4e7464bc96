// Placeholder until the JPEG writer lands.
#include "export/GPP2J.h"

GPP2J::GPP2J() = default;
GPP2J::~GPP2J() = default;
bool GPP2J::JpegSaveFromPicture(const std::shared_ptr<ole::IPictureDisp>&, std::int32_t,
                                const std::string&, float, float) { return false; }
GPP2J& GPP2J::SharedWriter() { static GPP2J writer; return writer; }
bool GPP2J::SharedWriterExists() { return false; }
