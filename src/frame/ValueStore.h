// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The per-user value store: typed values in keys, as in the Windows registry, kept in one file
// in the registry editor's export format (RegFile.h). The application's values live under
// HKEY_CURRENT_USER\Software\Vemo\Nimbora; each window keeps its own sub-key below that (and
// one more per screen scale), which the GUI builds on top of SetCurrent.
//
// The whole tree is held in memory. Changes are written to the file, replacing it as a whole,
// by Flush, by DoneSelfReg and when the object ends; a crash loses at most the changes made
// since the last of these, never the file. When several processes save, the last save wins.
// Used from one thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "DateTimeUtils.h"
#include "RegTree.h"

namespace nimbora {

// The root key: HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE. Both are sections of the same per-user
// file; there is no machine-wide store.
enum TSelfRegKeyCurrentType : int { srkctCurrentUser = 0, srkctLocalMachine = 1 };

// The type of a value as GetKeyTyp reports it; rdUnknown for a missing value and for the
// types this system does not use.
enum TRegDataType : int { rdUnknown = 0, rdString, rdExpandString, rdInteger, rdBinary, rdMultiString };

// The value store's file: $XDG_CONFIG_HOME/nimbora/nimbora.reg, else ~/.config/nimbora/nimbora.reg,
// unless SetValueStoreFileName chose another.
std::string ValueStoreFileName();
// Makes `fileName` the store's file for objects created afterwards; empty goes back to the
// default (a test or a second installation that keeps its values apart).
void SetValueStoreFileName(const std::string& fileName);

// Key paths are key names separated by "\" and always count from the root key; leading and
// trailing "\" do not matter ("\Software\Vemo\Nimbora\" = "Software\Vemo\Nimbora"). Every value
// operation works on the current key (Get_Current). A get answers its default when the key or
// the value is missing or the value has another type; a set with an empty name writes nothing
// and answers true, otherwise it answers whether the key could be opened for writing (false
// only for a key path or value name with a line break or zero character, which no line of the
// file could hold).
class TSelfReg {
public:
    // The store held in ValueStoreFileName().
    TSelfReg();
    // The store held in `fileName`. A missing file is an empty store. A file that does not
    // parse is renamed to "<fileName>.damaged-<yyyymmdd-hhnnss>" and the store starts empty;
    // a file that cannot be read, or not be set aside, stays as it is, the store starts empty
    // and is not saved in this session. Either way LoadProblem says so, for the caller to tell
    // the user.
    explicit TSelfReg(std::string fileName);
    // Saves unsaved changes; a failure is swallowed.
    ~TSelfReg();
    TSelfReg(const TSelfReg&) = delete;
    TSelfReg& operator=(const TSelfReg&) = delete;

    const std::string& FileName() const { return FsFileName; }
    // What went wrong reading the file (damaged and set aside, unreadable), as a sentence for the
    // user; empty when the file was read or is missing.
    const std::string& LoadProblem() const { return FsLoadProblem; }
    // Writes the store to its file when something changed since the last save; true when the
    // file holds the store afterwards. Errors are not raised.
    bool Flush();

    TSelfRegKeyCurrentType AktKeyType() const { return FSelfRegKeyCurrentType; }
    void SetAktKeyType(TSelfRegKeyCurrentType type);

    // Makes `path` the current key; a missing key is created when `canCreate`, otherwise false.
    // Nothing stays open here, so OpenKey and SetCurrent are the same.
    bool OpenKey(const std::string& path, bool canCreate);
    bool SetCurrent(const std::string& path, bool canCreate);
    bool ValExist(const std::string& name) const;

    const std::string& Get_Current() const { return FsCurrent; }
    const std::string& Get_AppName() const { return FsAppName; }
    const std::string& Get_AppPath() const { return FsAppPath; }

    // Takes the application's name, root and key path, makes the key current (creating it) and
    // writes "AppInit" (the date-time as text) when it is missing.
    void InitApp(const std::string& name, TSelfRegKeyCurrentType root, const std::string& path);
    // Makes the application key current (creating it) and writes "AppChange".
    void SetApp();

    TRegDataType GetKeyTyp(const std::string& name) const;
    // Clear the list, fill it with the names of the current key's values (in their order) or
    // sub-keys (sorted without regard to case), and answer the count.
    int GetCurrentValues(std::vector<std::string>& list) const;
    int GetCurrentKeys(std::vector<std::string>& list) const;

    // REG_SZ (an expandable string counts as another type).
    std::string GetKey(const std::string& name, const std::string& def) const;
    std::string GetKey(const std::string& name, const char* def) const;
    bool SetKey(const std::string& name, const std::string& value);
    bool SetKey(const std::string& name, const char* value);
    // REG_DWORD.
    std::int32_t GetKey(const std::string& name, std::int32_t def) const;
    bool SetKey(const std::string& name, std::int32_t value);
    // REG_DWORD, written as 1 or 0, read as true when not 0.
    bool GetKey(const std::string& name, bool def) const;
    bool SetKey(const std::string& name, bool value);
    // REG_BINARY of exactly 8 bytes holding the value in the first four, little-endian.
    std::uint32_t GetKeyL(const std::string& name, std::uint32_t def) const;
    bool SetKeyL(const std::string& name, std::uint32_t value);
    // REG_BINARY of the value's 8 bytes, little-endian.
    double GetKey(const std::string& name, double def) const;
    bool SetKey(const std::string& name, double value);
    TDateTime GetDateTime(const std::string& name, TDateTime def) const;
    bool SetDateTime(const std::string& name, TDateTime value);
    // REG_BINARY of any length. With length <= 0 answers the value's size; otherwise copies at
    // most `length` bytes into `buffer` and answers how many; 0 when missing or of another type.
    // A missing buffer raises ("TSelfReg.GetKeyB: Puffer fehlt").
    std::int32_t GetKeyB(const std::string& name, void* buffer, std::int32_t length) const;
    // Writes `length` bytes of `buffer`. A negative length or a missing buffer raises
    // ("TSelfReg.SetKeyB: ...") and changes nothing.
    bool SetKeyB(const std::string& name, const void* buffer, std::int32_t length);
    // REG_MULTI_SZ. Reading appends the non-empty pieces to `list`; false when nothing was read.
    bool GetKey(const std::string& name, std::vector<std::string>& list) const;
    bool SetKey(const std::string& name, const std::vector<std::string>& list);
    // The Boolean "Exp_Modus" of the current key, default false.
    bool GetExpModus() const;
    bool SetExpModus(bool value);

private:
    void Load();
    std::string FullPath(const std::string& path) const;
    // The value in the current key when it has the type, else null.
    const TRegValue* Find(const std::string& name, std::uint32_t type) const;
    bool Put(const std::string& name, std::uint32_t type, std::string data);

    std::string FsAppName;
    TSelfRegKeyCurrentType FSelfRegKeyCurrentType = srkctCurrentUser;
    std::string FsAppPath;
    std::string FsCurrent;

    std::string FsFileName;
    TRegTree FTree;
    bool FbDirty = false;
    // Saving would replace a file this session could not read.
    bool FbSaveBlocked = false;
    std::string FsLoadProblem;
};

// Normalises the application name (an empty name becomes "\", a leading and a trailing "\" are
// added when missing), makes the application key "\Software\Vemo" + subPath + name and
// initialises `reg` with InitApp, or, without one, creates the process-wide store and
// initialises that. Errors are swallowed; answers true.
bool InitSelfReg(const std::string& appName, const std::string& subPath, TSelfReg* reg = nullptr);
// Writes "AppChange" into `reg`, or into the process-wide store, and saves it; the process-wide
// store is then freed. Errors are swallowed; answers whether the values were saved (true when
// there was no store).
bool DoneSelfReg(TSelfReg* reg = nullptr);
// The process-wide store, null before InitSelfReg and after DoneSelfReg.
TSelfReg* SelfReg();

} // namespace nimbora
