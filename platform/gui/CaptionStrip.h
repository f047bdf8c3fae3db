#pragma once

#include <QString>
#include <QWidget>

namespace tarvik {

// A caption written bottom to top in white bold with a black shadow over a shaded background.
class CaptionStrip : public QWidget
{
    Q_OBJECT
public:
    explicit CaptionStrip(QWidget* parent = nullptr);
    explicit CaptionStrip(const QString& text, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

} // namespace tarvik
