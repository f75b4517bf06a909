#include "app/TargetComboBox.h"

#include <QScopedValueRollback>

TTargetComboBox::TTargetComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert); // Enter never adds what was typed to the list
    connect(this, &QComboBox::editTextChanged, this, [this] {
        if (!FSettingFromCode) {
            emit Change();
        }
    });
}

int TTargetComboBox::ItemIndex() const {
    return findText(currentText(), Qt::MatchFixedString);
}

void TTargetComboBox::SetItemIndex(int index) {
    const QScopedValueRollback<bool> from_code(FSettingFromCode, true);
    setCurrentIndex(index);
    setEditText(index >= 0 && index < count() ? itemText(index) : QString());
}
