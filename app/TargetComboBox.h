#pragma once

#include <QComboBox>

// An editable list whose selected entry is the one its text names (case-insensitive): text
// typed that is no entry selects nothing. Change fires for every change of the text made by
// the user (typing, completion, picking from the list, arrow keys); never for SetItemIndex.
class TTargetComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit TTargetComboBox(QWidget* parent = nullptr);

    // The selected entry, -1 when none.
    int ItemIndex() const;
    // Selects entry `index` and shows its text; -1 selects nothing and clears the text.
    void SetItemIndex(int index);

signals:
    void Change();

private:
    bool FSettingFromCode = false;
};
