#pragma once

// The scrolling list of the assignee picker: one row per member shown, each with avatar,
// name and check circle. Only the rows in and near the viewport exist; the others are made
// as they scroll into view.

#include <QAbstractButton>
#include <QMap>
#include <QScrollArea>
#include <QString>
#include <QStringList>

#include <optional>

namespace tolvan {

class AssigneePickerSheet;
class UserAvatar;

// One member: a tap toggles it in the picker.
class FilaDeResponsable : public QAbstractButton {
    Q_OBJECT
public:
    FilaDeResponsable(const QString& nombre, const std::optional<QString>& foto, bool elegido,
                      QWidget* parent = nullptr);

    const QString& nombre() const { return nombre_; }
    bool elegido() const { return isChecked(); }
    void setElegido(bool elegido);
    UserAvatar* avatar() const { return avatar_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString nombre_;
    UserAvatar* avatar_ = nullptr;
};

class ListaDeResponsables : public QScrollArea {
    Q_OBJECT
public:
    explicit ListaDeResponsables(AssigneePickerSheet& hoja, QWidget* parent = nullptr);

    // Shows these members from the top; the rows are made again.
    void setNombres(QStringList nombres);
    const QStringList& nombres() const { return nombres_; }
    // Updates the ticks of the rows that exist from the picker's chosen names.
    void refrescarMarcas();
    // The row of the member at that place while it exists, else nullptr.
    FilaDeResponsable* fila(int indice) const { return filas_.value(indice, nullptr); }
    // The places of the rows that exist, in order.
    QList<int> filasHechas() const { return filas_.keys(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void colocarFilas();

    AssigneePickerSheet& hoja_;
    QWidget* lienzo_ = nullptr;
    QStringList nombres_;
    QMap<int, FilaDeResponsable*> filas_;
};

}  // namespace tolvan
