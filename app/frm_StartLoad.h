#pragma once

#include <QWidget>

class QFrame;
class QLabel;

// The splash form, on screen while the main window loads.
class TfrmStartLoad : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmStartLoad(QWidget* parent = nullptr);

    QFrame* Bevel1;
    QLabel* Label1;
    QLabel* Image1;
};
