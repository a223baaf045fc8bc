#pragma once

#include <QWidget>

class PUIconButton;
class PUTitleButtonWidget;
class QLabel;

namespace KX {
class CustomEditBox;
}

// The content area's title bar: page title, the cloud disk's search box, the refresh button, a
// splitter and the main window's minimise, maximise and close buttons.
class PMainWindowTitleBar : public QWidget
{
    Q_OBJECT
public:
    explicit PMainWindowTitleBar(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    KX::CustomEditBox *searchBox() const { return m_searchBox; }
    PUIconButton *refreshButton() const { return m_refreshButton; }
    void setSplitterVisible(bool visible);
    QLabel *splitter() const { return m_splitter; }
    PUTitleButtonWidget *titleButtons() const { return m_titleButtons; }

private:
    QLabel *m_titleLabel = nullptr;
    KX::CustomEditBox *m_searchBox = nullptr;
    PUIconButton *m_refreshButton = nullptr;
    QLabel *m_splitter = nullptr;
    PUTitleButtonWidget *m_titleButtons = nullptr;
};
