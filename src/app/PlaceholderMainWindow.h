#pragma once
// The program's window until the main window with its lists and commands exists: it sets up
// the value store, the status bar and the user interface the way the main window will, and
// says plainly that the work is to be done with nimbora-cli meanwhile.
#include <memory>

#include "ui/BaseWindow.h"

namespace nimbora {

class TQtUserInterface;
class TScopedUserInterface;
class TVemoStatusBar;

class TNimboraPlaceholder final : public TVemo_Allgemein {
    Q_OBJECT

public:
    explicit TNimboraPlaceholder(std::string dataDir);
    ~TNimboraPlaceholder() override;

private:
    std::string FsDataDir;
    TVemoStatusBar* FStatusBar;
    std::unique_ptr<TQtUserInterface> FUserInterface;
    std::unique_ptr<TScopedUserInterface> FUserInterfaceScope;
};

} // namespace nimbora
