#pragma once

#include <QString>

#include <functional>

class QWidget;

// Every box and every browse dialog goes through this service, so that tests record or
// answer them instead of showing them.
namespace tarvik::dialogs {

enum class BoxKind { Error, Information, Warning };

struct Box
{
    BoxKind kind;
    QString caption;
    QString text;
};

// MessageDlg: a modal box centred on the screen with one OK button, captioned "Error",
// "Information" or "Warning" by its kind. Every box shows its text as plain text.
void messageDlg(const QString& text, BoxKind kind);
// A box with an explicit caption (the exception boxes carry the application title).
void showBox(const Box& box);

// Browse dialogs; an empty result means the user cancelled.
QString getExistingDirectory(QWidget* parent, const QString& startFolder);
QString getOpenFileName(QWidget* parent, const QString& startFolder, const QString& qtFilter,
                        const QString& defaultSuffix);

// Test hooks. A box handler replaces the real box; a dialog handler answers a browse dialog
// (it gets the start folder and returns the answer).
void setBoxHandler(std::function<void(const Box&)> handler);
void setBrowseHandler(std::function<QString(const QString& startFolder)> handler);

} // namespace tarvik::dialogs
