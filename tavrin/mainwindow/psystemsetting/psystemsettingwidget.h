#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

class PComboBox;
class PUClickeWidget;
class QLabel;
class QLineEdit;
class QPushButton;

// The system settings page: local recording (folder, resolution, format), the cache size with
// its cleaning, and two display switches that take effect at the next start. Every change is
// written to the user settings at once.
class PSystemSettingWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kValueRole = Qt::UserRole + 1;

    explicit PSystemSettingWidget(QWidget *parent = nullptr);

    // The cache size label's text for a size in bytes.
    static QString formatSize(qint64 bytes);

    QLineEdit *pathEdit() const { return m_pathEdit; }
    QPushButton *changeButton() const { return m_changeBtn; }
    QPushButton *openButton() const { return m_openBtn; }
    PComboBox *resolutionBox() const { return m_resolutionBox; }
    PComboBox *formatBox() const { return m_formatBox; }
    QLabel *cacheLabel() const { return m_cacheLabel; }
    QPushButton *cleanButton() const { return m_cleanBtn; }
    PUClickeWidget *dpiOnOption() const { return m_dpiOn; }
    PUClickeWidget *dpiOffOption() const { return m_dpiOff; }
    PUClickeWidget *glOnOption() const { return m_glOn; }
    PUClickeWidget *glOffOption() const { return m_glOff; }
    // The option's icon shows the selected picture.
    bool isOptionSelected(PUClickeWidget *option) const;

protected:
    void showEvent(QShowEvent *event) override;
    // Whether the scaled main window fits this screen.
    virtual bool isScalingSupported() const;

private slots:
    void slotChangeFilePath();
    void slotOpenFilePath();
    void slotOpenHighDpi();
    void slotCloseHighDpi();
    void slotOpenAutoOpenGL();
    void slotCloseAutoOpenGL();
    void slotResolutionCurrentIndexChanged(int index);
    void slotFormatCurrentIndexChanged(int index);
    void slotClearCache();
    void slotClearCacheFinished();

private:
    PUClickeWidget *makeOption(const QString &text, QWidget *parent);
    PUClickeWidget *iconOf(PUClickeWidget *option) const;
    void setOptionPair(PUClickeWidget *on, PUClickeWidget *off, bool enabled);
    void refreshCacheSize();
    void tip(const QString &title, const QString &text, int buttons, const std::function<void()> &onOk);

    QLineEdit *m_pathEdit = nullptr;
    QPushButton *m_changeBtn = nullptr;
    QPushButton *m_openBtn = nullptr;
    PComboBox *m_resolutionBox = nullptr;
    PComboBox *m_formatBox = nullptr;
    QLabel *m_cacheLabel = nullptr;
    QPushButton *m_cleanBtn = nullptr;
    PUClickeWidget *m_dpiOn = nullptr;
    PUClickeWidget *m_dpiOff = nullptr;
    PUClickeWidget *m_glOn = nullptr;
    PUClickeWidget *m_glOff = nullptr;
    QString m_recordDir;
    QSize m_iconSize{16, 16};
    QString m_unselectedIcon;
    QString m_selectedIcon;
};
