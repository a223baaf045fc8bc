#pragma once

#include <QFrame>
#include <QHash>
#include <QList>
#include <QString>

class QBoxLayout;
class QPushButton;

namespace KX {

class BoxView;
class MainToolbarButton;

// The column of drawing tools at the canvas's right edge. Every button reports its id through
// buttonClicked; tools 0 to 6 form a radio group whose current member is shown disabled. The
// pen, text, shape, screenshot and gadget buttons own a pop-up box. The bar folds away to the
// side, leaving only its toggle button.
class MainToolbarView : public QFrame
{
    Q_OBJECT
public:
    enum ToolbarOperationMode { FullOperationMode = 0, PenOperationMode = 1, AnswerSheetOperationMode = 2 };

    static constexpr int SlideMs = 150;

    explicit MainToolbarView(QWidget *parent = nullptr);

    void createBoxes(bool teacher);
    void setVertical(bool vertical);
    bool isVertical() const { return m_vertical; }
    void setOperationMode(ToolbarOperationMode mode);
    void setToolsLocked(bool locked);
    void resetTools();
    // Clicks tool 0 to 6 as the user would; other ids do nothing.
    void selectTool(int id);
    void setGadgetBoxItemVisible(ToolbarOperationMode mode);
    void setSaveDataEnable(bool enable);
    // Moves a folded bar back to its folded place after the owner placed it unfolded.
    void restoreFoldOffset(bool apply);
    void adjustSizes();

    QPushButton *pkButton() const;
    QPushButton *undoButton() const;
    QPushButton *redoButton() const;
    // Any button by id (tools, screenshot, undo, redo, gadget, PK); null for other ids.
    MainToolbarButton *button(int id) const;
    QPushButton *toggleButton() const { return m_toggleButton; }
    QFrame *buttonFrame() const { return m_buttonFrame; }
    QFrame *separator() const { return m_separator; }
    const QList<BoxView *> &boxes() const { return m_boxes; }
    // The box opened by that button, null when it has none.
    BoxView *boxOf(int id) const;
    bool isFolded() const { return m_folded; }
    bool isHovered() const { return m_hovered; }
    // The tool shown as current, -1 when none is.
    int currentTool() const;

signals:
    void buttonClicked(int id);
    void needAdjust();

public slots:
    void updateToggleButton();
    void onToggleButtonClicked();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void onButtonClicked(MainToolbarButton *button, int id);
    void clickTool(int id);
    void hideBoxes();
    QPoint foldOffset() const;

    bool m_hovered = false;
    bool m_folded = false;
    bool m_vertical = false;
    bool m_dark = false;
    bool m_orientationApplied = false;
    QString m_verticalStyle;
    QString m_horizontalStyle;
    QBoxLayout *m_outerLayout = nullptr;
    QBoxLayout *m_innerLayout = nullptr;
    QFrame *m_buttonFrame = nullptr;
    QFrame *m_separator = nullptr;
    QPushButton *m_toggleButton = nullptr;
    MainToolbarButton *m_gadgetButton = nullptr;
    MainToolbarButton *m_screenshotButton = nullptr;
    MainToolbarButton *m_pkButton = nullptr;
    MainToolbarButton *m_undoButton = nullptr;
    MainToolbarButton *m_redoButton = nullptr;
    MainToolbarButton *m_penButton = nullptr;
    MainToolbarButton *m_textButton = nullptr;
    MainToolbarButton *m_shapeButton = nullptr;
    QList<BoxView *> m_boxes;
    QHash<int, MainToolbarButton *> m_toolButtons;
};

} // namespace KX
