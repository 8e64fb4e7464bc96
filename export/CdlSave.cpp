#include "export/CdlSave.h"

#include <algorithm>
#include <vector>

#include "platform/toolkit/PlatformError.h"

namespace {

// The record as the dialog call takes it: each string copied into a buffer of its own, ended by
// one more NUL, freed when the copy goes.
class DialogCopy {
public:
    template <class Record>
    explicit DialogCopy(const Record& from) {
        record.lStructSize = from.lStructSize;
        record.hwndOwner = from.hwndOwner;
        record.hInstance = from.hInstance;
        record.lpstrFilter = Buffer(from.lpstrFilter);
        record.lpstrCustomFilter = Buffer(from.lpstrCustomFilter);
        record.nMaxCustFilter = from.nMaxCustFilter;
        record.nFilterIndex = from.nFilterIndex;
        record.lpstrFile = Buffer(from.lpstrFile);
        record.nMaxFile = from.nMaxFile;
        record.lpstrFileTitle = Buffer(from.lpstrFileTitle);
        record.nMaxFileTitle = from.nMaxFileTitle;
        record.lpstrInitialDir = Buffer(from.lpstrInitialDir);
        record.lpstrTitle = Buffer(from.lpstrTitle);
        record.Flags = from.Flags;
        record.nFileOffset = from.nFileOffset;
        record.nFileExtension = from.nFileExtension;
        record.lpstrDefExt = Buffer(from.lpstrDefExt);
        record.lCustData = from.lCustData;
        record.lpTemplateName = Buffer(from.lpTemplateName);
    }

    // Back into the instance's record: every string keeps its length and takes the bytes the
    // dialog left in its buffer.
    template <class Record>
    void CopyBack(Record& to) const {
        to.hwndOwner = record.hwndOwner;
        Back(record.lpstrFilter, to.lpstrFilter);
        Back(record.lpstrCustomFilter, to.lpstrCustomFilter);
        to.nMaxCustFilter = record.nMaxCustFilter;
        to.nFilterIndex = record.nFilterIndex;
        Back(record.lpstrFile, to.lpstrFile);
        to.nMaxFile = record.nMaxFile;
        Back(record.lpstrFileTitle, to.lpstrFileTitle);
        to.nMaxFileTitle = record.nMaxFileTitle;
        Back(record.lpstrInitialDir, to.lpstrInitialDir);
        Back(record.lpstrTitle, to.lpstrTitle);
        to.Flags = record.Flags;
        to.nFileOffset = record.nFileOffset;
        to.nFileExtension = record.nFileExtension;
        Back(record.lpstrDefExt, to.lpstrDefExt);
        to.lCustData = record.lCustData;
        Back(record.lpTemplateName, to.lpTemplateName);
    }

    dialogs::OPENFILENAMEA record;

private:
    char* Buffer(const std::optional<std::string>& text) {
        if (!text) return nullptr;
        std::vector<char>& buffer = buffers_.emplace_back(text->begin(), text->end());
        buffer.push_back('\0');
        return buffer.data();
    }
    static void Back(const char* buffer, std::optional<std::string>& text) {
        if (buffer && text) text->assign(buffer, text->size());
    }

    std::vector<std::vector<char>> buffers_;
};

}  // namespace

CdlSave::CdlSave() {
    record_.lStructSize = 76;
    record_.hInstance = dialogs::ProgramInstance();
}

bool CdlSave::ShowSave(toolkit::WindowHandle hWnd) {
    FillRecord(hWnd);
    std::int32_t chosen;
    {
        DialogCopy copy(record_);
        chosen = dialogs::GetSaveFileNameA(copy.record);
        copy.CopyBack(record_);
    }
    bool result = chosen == 0;
    if (chosen != 0) ReadRecord();
    return result;
}

void CdlSave::FillRecord(toolkit::WindowHandle hWnd) {
    record_.hwndOwner = hWnd;
    // Description and pattern pairs separated by NULs; the extra NUL and the string's own end
    // make the double NUL that ends the list.
    std::string filter = Filter;
    std::replace(filter.begin(), filter.end(), '|', '\0');
    filter.push_back('\0');
    record_.lpstrFilter = std::move(filter);
    record_.nFilterIndex = static_cast<std::uint32_t>(FilterIndex);
    // The offered name padded with NULs to the file buffer's size.
    if (MaxFileSize < 0 || FileTitle.size() > static_cast<std::size_t>(MaxFileSize))
        throw toolkit::PlatformError(toolkit::kInvalidArgument, "CdlSave",
                                     "Invalid procedure call or argument");
    record_.lpstrFile = FileTitle + std::string(MaxFileSize - FileTitle.size(), '\0');
    record_.nMaxFile = static_cast<std::uint32_t>(MaxFileSize);
    record_.lpstrFileTitle = std::string(256, '\0');
    record_.nMaxFileTitle = 256;
    record_.lpstrInitialDir = InitDir;
    record_.lpstrTitle = DialogTitle;
    record_.Flags = static_cast<std::uint32_t>(Flags);
    record_.lpstrDefExt = DefaultExt;
}

void CdlSave::ReadRecord() {
    // Steered by the public Flags, not by what the dialog left in the record.
    FileName = record_.lpstrFile.value_or("");
    FileTitle = "";
    if ((Flags & dialogs::OFN_ALLOWMULTISELECT) == 0) {
        FileName = FileName.substr(0, FileName.find('\0'));
        if ((Flags & dialogs::OFN_NOVALIDATE) == 0) {
            std::string title = record_.lpstrFileTitle.value_or("");
            FileTitle = title.substr(0, title.find('\0'));
        }
    }
    InitDir = record_.lpstrInitialDir;
}
