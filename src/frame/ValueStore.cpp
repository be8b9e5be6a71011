// SPDX-License-Identifier: GPL-3.0-or-later
#include "ValueStore.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "AppPaths.h"
#include "Errors.h"
#include "NumberText.h"
#include "RegFile.h"
#include "ReplacingFile.h"
#include "StoredText.h"
#include "TextEncoding.h"

namespace nimbora {

namespace {

// Set by SetValueStoreFileName; when empty, the default file in the user's config folder is used.
std::string gsFileNameOverride;
// The process-wide store: InitSelfReg creates it on its first call without a store, and
// DoneSelfReg with no store given releases it.
std::unique_ptr<TSelfReg> gSelfReg;

std::string DefaultFileName()
{
    const std::string dir = GetUserConfigDir();
    // Without a config folder the name is empty; Load then reads nothing and Flush saves nothing.
    return dir.empty() ? std::string() : dir + "nimbora.reg";
}

// Missing means no file, and the defaults apply silently; Failed means the file cannot be read;
// TooLarge means it is above the size limit.
enum class TReadResult { Read, Missing, Failed, TooLarge };

// Window positions, colours and a few choices take a few kilobytes; a file far larger was not
// written by the program, and reading it would cost memory and time at every start.
constexpr std::int64_t kMaxValueStoreBytes = 16 * 1024 * 1024;

TReadResult ReadWholeFile(const std::string& fileName, std::string& bytes, std::string& error)
{
    // Non-blocking, so that a pipe standing at the name cannot stall the start.
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // ENOTDIR: a part of the path is no folder, so the file cannot exist there either.
        if (errno == ENOENT || errno == ENOTDIR)
            return TReadResult::Missing;
        error = SystemErrorText(errno);
        return TReadResult::Failed;
    }
    struct stat st {};
    TReadResult result = TReadResult::Read;
    // The check runs on the opened descriptor, so the file checked is the one read; a folder, a
    // device or a pipe fails here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "keine gewöhnliche Datei";
        result = TReadResult::Failed;
    } else if (st.st_size > kMaxValueStoreBytes) {
        result = TReadResult::TooLarge;
    } else {
        // Reads in chunks to the end of the file and retries a read that a signal broke off; the
        // limit was checked on the size fstat reported.
        char chunk[65536];
        for (;;) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                error = SystemErrorText(errno);
                result = TReadResult::Failed;
                break;
            }
            if (n == 0)
                break;
            bytes.append(chunk, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return result;
}

// Folders created for the file are private to the user, as the XDG base directories ask.
void CreateFolders(const std::filesystem::path& dir)
{
    std::filesystem::path partial;
    for (const auto& part : dir) {
        // Each prefix of the path is made in turn; the result of mkdir is not checked, so folders
        // that already exist are passed over.
        partial /= part;
        ::mkdir(partial.c_str(), 0700);
    }
}

// A name beside the file that no other file has, with the local time in it.
std::string SetAsideName(const std::string& fileName)
{
    // Appends ".damaged-" with the local date and time; while lstat finds an entry of that name (a
    // dangling link included), "-2", "-3" and so on are appended to the base.
    const std::string base = fileName + ".damaged-" + FormatDateTime("yyyymmdd-hhnnss", Now(), StoredFormat());
    std::string name = base;
    struct stat st {};
    for (int n = 2; ::lstat(name.c_str(), &st) == 0; ++n)
        name = base + "-" + IntToStr(n);
    return name;
}

std::string RootName(TSelfRegKeyCurrentType type)
{
    // Any other type of key maps to the current user's root.
    return type == srkctLocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

std::string LittleEndian(std::uint64_t value, int bytes)
{
    std::string out;
    // Lowest byte first: 0x01020304 in 4 bytes gives 04 03 02 01; in 8 bytes a 32-bit value gets
    // four zero bytes on top.
    for (int i = 0; i < bytes; ++i, value >>= 8)
        out += static_cast<char>(value & 0xFF);
    return out;
}

std::uint64_t FromLittleEndian(std::string_view bytes)
{
    std::uint64_t value = 0;
    // Runs from the last byte to the first, so the first byte ends up lowest; it reverses
    // LittleEndian.
    for (auto it = bytes.rbegin(); it != bytes.rend(); ++it)
        value = value << 8 | static_cast<unsigned char>(*it);
    return value;
}

std::string TextData(const std::string& text)
{
    // UTF-16LE text closed by a zero character of two bytes.
    return Utf8ToUtf16LE(text) + std::string(2, '\0');
}

// The UTF-16LE texts between zero characters; a final piece without terminator counts too.
std::vector<std::string_view> TextPieces(std::string_view data)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    // Steps by two bytes, so zeros count only on unit boundaries: "A" stored as 41 00 00 00 gives
    // the one piece 41 00.
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
        if (data[i] == '\0' && data[i + 1] == '\0') {
            pieces.push_back(data.substr(start, i - start));
            start = i + 2;
        }
    }
    // A rest needs at least two bytes to count as a piece; a single odd byte at the end is
    // dropped.
    if (start + 1 < data.size())
        pieces.push_back(data.substr(start));
    return pieces;
}

} // namespace

std::string ValueStoreFileName()
{
    // An override set by SetValueStoreFileName wins over the default name.
    return gsFileNameOverride.empty() ? DefaultFileName() : gsFileNameOverride;
}

void SetValueStoreFileName(const std::string& fileName)
{
    gsFileNameOverride = fileName;
}

// ---- TSelfReg: file ---------------------------------------------------------------------------

TSelfReg::TSelfReg()
    : TSelfReg(ValueStoreFileName())
{
}

TSelfReg::TSelfReg(std::string fileName)
    : FsFileName(std::move(fileName))
{
    // Loading does not throw; a problem with the file is kept in FsLoadProblem, and the defaults
    // apply.
    Load();
}

TSelfReg::~TSelfReg()
{
    // Writes unsaved changes; a failure cannot be reported from here.
    Flush();
}

void TSelfReg::Load()
{
    std::string bytes;
    std::string error;
    // An empty name leaves the store empty, just as a missing file does.
    const TReadResult read = FsFileName.empty() ? TReadResult::Missing : ReadWholeFile(FsFileName, bytes, error);
    if (read == TReadResult::Missing)
        return;
    const std::string what = "Die Einstellungsdatei \"" + FsFileName + "\" ";
    const std::string notSaved = ". Es gelten die Voreinstellungen; Änderungen werden nicht gespeichert.";
    // The file is there but cannot be read, so saving is blocked and the defaults cannot overwrite
    // values that may be read again later.
    if (read == TReadResult::Failed) {
        FbSaveBlocked = true;
        FsLoadProblem = what + "kann nicht gelesen werden: " + error + notSaved;
        return;
    }
    std::string fault;
    if (read == TReadResult::TooLarge) {
        fault = "größer als 16 MB";
    } else {
        try {
            // On success the parsed tree replaces the empty one; a file that is too large or
            // cannot be parsed goes on below.
            FTree = ParseRegFile(bytes);
            return;
        } catch (const ERegFileError& e) {
            fault = e.what();
        }
    }
    // The damaged file is renamed aside, so the next save writes a new file while the old one is
    // kept; if the rename fails, saving is blocked so it is not overwritten.
    const std::string aside = SetAsideName(FsFileName);
    const bool setAside = ::rename(FsFileName.c_str(), aside.c_str()) == 0;
    // errno is taken right after the rename, before building the strings can change it.
    const int renameError = errno;
    const std::string damaged = what + "ist beschädigt (" + fault + ")";
    if (setAside) {
        FsLoadProblem = damaged + " und wurde in \"" + aside + "\" umbenannt. Es gelten die Voreinstellungen.";
    } else {
        FbSaveBlocked = true;
        FsLoadProblem = damaged + " und kann nicht umbenannt werden: " + SystemErrorText(renameError) + notSaved;
    }
}

bool TSelfReg::Flush()
{
    // Nothing changed: success without writing.
    if (!FbDirty)
        return true;
    // Blocked or without a file name, the changes stay only in memory, and false is returned.
    if (FbSaveBlocked || FsFileName.empty())
        return false;
    try {
        CreateFolders(std::filesystem::path(FsFileName).parent_path());
        ReplaceFileContent(FsFileName, FormatRegFile(FTree));
        // Cleared only after a successful write, so after a failure the next Flush tries again.
        FbDirty = false;
        return true;
    } catch (const std::exception&) {
        // Any error from creating the folders or writing the file becomes false; nothing is
        // thrown.
        return false;
    }
}

// ---- TSelfReg: keys ---------------------------------------------------------------------------

void TSelfReg::SetAktKeyType(TSelfRegKeyCurrentType type)
{
    FSelfRegKeyCurrentType = type;
}

std::string TSelfReg::FullPath(const std::string& path) const
{
    const std::string relative = NormaliseKeyPath(path);
    const std::string root = RootName(FSelfRegKeyCurrentType);
    // A relative path R gives the root name, a backslash and R; an empty one gives the root
    // itself.
    return relative.empty() ? root : root + "\\" + relative;
}

bool TSelfReg::OpenKey(const std::string& path, bool canCreate)
{
    const std::string full = FullPath(path);
    // A path that cannot be stored gives false, and the current key stays as it was.
    if (!IsStorableName(full))
        return false;
    if (canCreate) {
        // Opening an existing key marks nothing dirty, so opening keys alone never forces a write.
        if (FTree.FindKey(full) == nullptr) {
            FTree.CreateKey(full);
            FbDirty = true;
        }
    } else if (!FTree.KeyExists(full)) {
        return false;
    }
    // Only the path as passed is kept; each access resolves it again through FullPath with the
    // root type of that moment.
    FsCurrent = path;
    return true;
}

bool TSelfReg::SetCurrent(const std::string& path, bool canCreate)
{
    return OpenKey(path, canCreate);
}

bool TSelfReg::ValExist(const std::string& name) const
{
    const TRegKey* key = FTree.FindKey(FullPath(FsCurrent));
    return key != nullptr && key->Find(name) != nullptr;
}

void TSelfReg::InitApp(const std::string& name, TSelfRegKeyCurrentType root, const std::string& path)
{
    FsAppName = name;
    SetAktKeyType(root);
    FsAppPath = path;
    // AppInit is written only once, the first time the app's key lacks it.
    if (SetCurrent(path, true) && !ValExist("AppInit"))
        SetKey("AppInit", StoredDateTimeText(Now()));
}

void TSelfReg::SetApp()
{
    if (SetCurrent(FsAppPath, true))
        SetKey("AppChange", StoredDateTimeText(Now()));
}

TRegDataType TSelfReg::GetKeyTyp(const std::string& name) const
{
    const TRegKey* key = FTree.FindKey(FullPath(FsCurrent));
    const TRegValue* v = key == nullptr ? nullptr : key->Find(name);
    if (v == nullptr)
        return rdUnknown;
    switch (v->Type) {
    case kRegSz: return rdString;
    case kRegExpandSz: return rdExpandString;
    case kRegDword: return rdInteger;
    case kRegBinary: return rdBinary;
    case kRegMultiSz: return rdMultiString;
    default: return rdUnknown;
    }
}

int TSelfReg::GetCurrentValues(std::vector<std::string>& list) const
{
    list.clear();
    if (const TRegKey* key = FTree.FindKey(FullPath(FsCurrent)))
        for (const TRegValue& v : key->Values())
            list.push_back(v.Name);
    return static_cast<int>(list.size());
}

int TSelfReg::GetCurrentKeys(std::vector<std::string>& list) const
{
    list = FTree.SubKeyNames(FullPath(FsCurrent));
    return static_cast<int>(list.size());
}

// ---- TSelfReg: values -------------------------------------------------------------------------

const TRegValue* TSelfReg::Find(const std::string& name, std::uint32_t type) const
{
    const TRegKey* key = FTree.FindKey(FullPath(FsCurrent));
    const TRegValue* v = key == nullptr ? nullptr : key->Find(name);
    // A value of that name but of another type counts as absent, so asking for a number where text
    // is stored gives the default.
    return v != nullptr && v->Type == type ? v : nullptr;
}

bool TSelfReg::Put(const std::string& name, std::uint32_t type, std::string data)
{
    // An empty name writes nothing, yet counts as success.
    if (name.empty())
        return true;
    const std::string path = FullPath(FsCurrent);
    if (!IsStorableName(name) || !IsStorableName(path))
        return false;
    // Creates the current key when it does not exist yet; the store is marked dirty only when Set
    // returns true.
    if (FTree.CreateKey(path).Set(TRegValue{name, type, std::move(data)}))
        FbDirty = true;
    return true;
}

std::string TSelfReg::GetKey(const std::string& name, const std::string& def) const
{
    const TRegValue* v = Find(name, kRegSz);
    if (v == nullptr)
        return def;
    const auto pieces = TextPieces(v->Data);
    // Only the text up to the first zero character is read; a value without any piece gives the
    // empty text, not the default.
    return pieces.empty() ? std::string() : Utf16LEToUtf8(pieces.front());
}

std::string TSelfReg::GetKey(const std::string& name, const char* def) const
{
    return GetKey(name, std::string(def == nullptr ? "" : def));
}

bool TSelfReg::SetKey(const std::string& name, const std::string& value)
{
    return Put(name, kRegSz, TextData(value));
}

bool TSelfReg::SetKey(const std::string& name, const char* value)
{
    return SetKey(name, std::string(value == nullptr ? "" : value));
}

std::int32_t TSelfReg::GetKey(const std::string& name, std::int32_t def) const
{
    const TRegValue* v = Find(name, kRegDword);
    // A DWORD value whose length is not 4 gives the default.
    if (v == nullptr || v->Data.size() != 4)
        return def;
    // Goes through uint32, so the bytes FF FF FF FF come back as -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(FromLittleEndian(v->Data)));
}

bool TSelfReg::SetKey(const std::string& name, std::int32_t value)
{
    return Put(name, kRegDword, LittleEndian(static_cast<std::uint32_t>(value), 4));
}

bool TSelfReg::GetKey(const std::string& name, bool def) const
{
    const TRegValue* v = Find(name, kRegDword);
    if (v == nullptr || v->Data.size() != 4)
        return def;
    // Any nonzero value counts as true, not only 1.
    return FromLittleEndian(v->Data) != 0;
}

bool TSelfReg::SetKey(const std::string& name, bool value)
{
    return SetKey(name, std::int32_t{value ? 1 : 0});
}

std::uint32_t TSelfReg::GetKeyL(const std::string& name, std::uint32_t def) const
{
    const TRegValue* v = Find(name, kRegBinary);
    if (v == nullptr || v->Data.size() != 8)
        return def;
    // Eight binary bytes are expected, of which only the low four are read; SetKeyL writes the
    // value with four zero bytes on top.
    return static_cast<std::uint32_t>(FromLittleEndian(std::string_view(v->Data).substr(0, 4)));
}

bool TSelfReg::SetKeyL(const std::string& name, std::uint32_t value)
{
    return Put(name, kRegBinary, LittleEndian(value, 8));
}

double TSelfReg::GetKey(const std::string& name, double def) const
{
    const TRegValue* v = Find(name, kRegBinary);
    if (v == nullptr || v->Data.size() != 8)
        return def;
    // The double's bit pattern is kept as 8 little-endian bytes, so a stored value comes back bit
    // for bit.
    return std::bit_cast<double>(FromLittleEndian(v->Data));
}

bool TSelfReg::SetKey(const std::string& name, double value)
{
    return Put(name, kRegBinary, LittleEndian(std::bit_cast<std::uint64_t>(value), 8));
}

TDateTime TSelfReg::GetDateTime(const std::string& name, TDateTime def) const
{
    // Date-times are stored as doubles (days), in the same 8-byte binary form as the double
    // values.
    return GetKey(name, double{def});
}

bool TSelfReg::SetDateTime(const std::string& name, TDateTime value)
{
    return SetKey(name, double{value});
}

std::int32_t TSelfReg::GetKeyB(const std::string& name, void* buffer, std::int32_t length) const
{
    // Without a buffer only a length of 0 or less is allowed, and it asks for the size alone.
    if (length > 0 && buffer == nullptr)
        throw Exception("TSelfReg.GetKeyB: Puffer fehlt");
    const TRegValue* v = Find(name, kRegBinary);
    if (v == nullptr)
        return 0;
    // The size is capped at the largest int32.
    const auto size = static_cast<std::int32_t>(
        std::min<std::size_t>(v->Data.size(), static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())));
    if (length <= 0)
        return size;
    // Copies at most `length` bytes and returns how many it copied; a short buffer gets only the
    // first part.
    const std::int32_t count = std::min(length, size);
    std::memcpy(buffer, v->Data.data(), static_cast<std::size_t>(count));
    return count;
}

bool TSelfReg::SetKeyB(const std::string& name, const void* buffer, std::int32_t length)
{
    if (name.empty())
        return true;
    // A negative length is refused before it is converted to a huge unsigned size.
    if (length < 0)
        throw Exception("TSelfReg.SetKeyB: negative Länge " + IntToStr(length));
    if (length > 0 && buffer == nullptr)
        throw Exception("TSelfReg.SetKeyB: Puffer fehlt");
    const char* bytes = static_cast<const char*>(buffer);
    const auto size = static_cast<std::size_t>(length);
    // With a length of 0 the buffer is not read, so a null buffer is allowed there.
    return Put(name, kRegBinary, size == 0 ? std::string() : std::string(bytes, size));
}

bool TSelfReg::GetKey(const std::string& name, std::vector<std::string>& list) const
{
    const TRegValue* v = Find(name, kRegMultiSz);
    if (v == nullptr)
        return false;
    // The list is appended to, not cleared. Empty pieces are skipped, the closing one among them,
    // so an empty string written in a list does not come back.
    for (const std::string_view piece : TextPieces(v->Data))
        if (!piece.empty())
            list.push_back(Utf16LEToUtf8(piece));
    return true;
}

bool TSelfReg::SetKey(const std::string& name, const std::vector<std::string>& list)
{
    std::string data;
    for (const std::string& s : list)
        data += TextData(s);
    // Each text ends with its own zero, and one more zero closes the list: {"a", "b"} becomes 61
    // 00 00 00 62 00 00 00 00 00.
    return Put(name, kRegMultiSz, data + std::string(2, '\0'));
}

bool TSelfReg::GetExpModus() const
{
    return GetKey("Exp_Modus", false);
}

bool TSelfReg::SetExpModus(bool value)
{
    return SetKey("Exp_Modus", value);
}

// ---- process-wide store -----------------------------------------------------------------------

bool InitSelfReg(const std::string& appName, const std::string& subPath, TSelfReg* reg)
{
    try {
        // The name is framed by backslashes: "App" becomes "\App\", and an empty name becomes "\".
        std::string name = appName.empty() ? "\\" : appName;
        if (name.back() != '\\')
            name += '\\';
        if (name.front() != '\\')
            name.insert(0, "\\");
        // subPath is inserted as given, so it needs its own leading backslash to form a level of
        // its own.
        const std::string path = "\\Software\\Vemo" + subPath + name;
        if (reg == nullptr) {
            // The global store is created only once; later calls reuse it and set its app name and
            // path again.
            if (!gSelfReg)
                gSelfReg = std::make_unique<TSelfReg>();
            reg = gSelfReg.get();
        }
        reg->InitApp(name, srkctCurrentUser, path);
    } catch (...) {
        // The program runs on without stored values.
    }
    return true;
}

bool DoneSelfReg(TSelfReg* reg)
{
    // Without a store given, the global one is used, if there is one.
    TSelfReg* target = reg != nullptr ? reg : gSelfReg.get();
    bool saved = true;
    try {
        if (target != nullptr) {
            // The AppChange stamp is set before the flush, so it is part of what is saved.
            target->SetApp();
            saved = target->Flush();
        }
    } catch (...) {
        saved = false;
    }
    // Only the global store is released; a store passed in stays with its owner. The released
    // store's destructor calls Flush again, which has nothing to write after a successful save.
    if (reg == nullptr)
        gSelfReg.reset();
    return saved;
}

TSelfReg* SelfReg()
{
    return gSelfReg.get();
}

} // namespace nimbora
