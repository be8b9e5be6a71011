// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The error display every window uses: a handler catches the error, forms
// "Class.Method: message", passes it through the error-text ring (so it is shown as the 8-bit
// code page holds it) and shows it in a plain message box centred on the screen. The program
// carries on.
#include <exception>
#include <string>
#include <utility>

class QDialog;
class QMessageBox;
class QString;
class QWidget;

namespace nimbora {

// Shows a text of the error-text ring (Windows-1252 bytes) in a message box without icon, with
// one OK button and the application's name as caption, centred on the screen.
void ShowErrorMessage(const char* cp1252Text);

// "where: <message of e>" through the ring and ShowErrorMessage; `where` is "Class.Method"
// ("TNimbora.AcUpdateExecute") or a function name.
void ShowHandlerError(const std::string& where, const std::exception& e);

// Runs `body` as a handler named `where`: an error it raises is shown as above and the handler
// ends; errors that are not std::exception pass on.
//   GuardedCall("TNimbora.AcUpdateExecute", [&] { ... });
template <class Body>
void GuardedCall(const std::string& where, Body&& body)
{
    try {
        std::forward<Body>(body)();
    } catch (const std::exception& e) {
        ShowHandlerError(where, e);
    }
}

// Puts `text` into `box` so that the box fits the screen: a text of more than a screenful of lines
// (a run with many failures) shows its first paragraph, and the whole text is the box's details.
void SetFittingText(QMessageBox& box, const QString& text);

// Places a top-level window (a dialog, a message box) in the middle of the screen it is on, or
// of the screen of `reference`, or of the primary screen.
void CentreOnScreen(QWidget* window, const QWidget* reference = nullptr);
// Runs a dialog modally, centred on the screen; answers its result.
int ExecCentred(QDialog& dialog, const QWidget* reference = nullptr);

} // namespace nimbora
