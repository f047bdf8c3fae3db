#pragma once

#include <QWidget>

class TfrmConfigTools : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmConfigTools(QWidget* parent = nullptr);
};
