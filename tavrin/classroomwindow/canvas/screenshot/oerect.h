#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <memory>

// The size tip above the screenshot tool's selection: "width × height".
class OERect : public QWidget
{
    Q_OBJECT
public:
    explicit OERect(QWidget *parent = nullptr);
    QString text() const { return info_; }

public slots:
    void onPostionChange(int x, int y);
    void onSizeChange(int w, int h);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::shared_ptr<QPixmap> background_;
    QString info_;
};
