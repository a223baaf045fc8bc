#pragma once

#include <QColumnView>

// Column-by-column tree picker: a click on a node checks it in the model and, when it has
// children, opens the next column. At most three columns are visible at once.
class PColumnView : public QColumnView
{
    Q_OBJECT
public:
    static constexpr int kMaxVisibleColumns = 3;

    explicit PColumnView(QWidget *parent = nullptr);
    ~PColumnView() override;

    void setColumnWidth(int width);
    int columnWidth() const { return m_columnWidth; }
    int columnCount() const { return m_columnCount; }
    // Presses the first item of the first column (the root) when index is valid.
    void clickIndex(const QModelIndex &index);
    QSize sizeHint() const override;

signals:
    void sigColumnChanged(int count);

protected:
    QAbstractItemView *createColumn(const QModelIndex &index) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void updateWidth();

    int m_columnCount = 1;
    int m_columnWidth = 120;
};
