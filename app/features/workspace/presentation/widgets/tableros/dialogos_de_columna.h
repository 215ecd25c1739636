#pragma once

// The small dialogs of a label board's columns: the one-line text prompt of the column menu
// (`showBoardTextPrompt`), the new label column with its colour (`showNewStatePrompt`) and
// the column colour (`showStateColorPicker`).

#include "core/ui/dialogos/contenido_de_alerta.h"

#include <QAbstractButton>
#include <QColor>
#include <QString>
#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers QCoro pulls in
#include <qcoro/qcorotask.h>
#endif

#include <optional>

class QLineEdit;
class QWidget;

namespace tolvan {

class ModeloDelTablero;

// The pieces the board's column dialogs share: a text field (rounded, focused once shown,
// holding `inicial`), a piece put into an alert's content above its buttons, and one of the
// alert's buttons.
QLineEdit* campoDeDialogoDeColumna(QWidget* parent, const QString& clave, const QString& hint, const QString& inicial);
void ponerSobreLosBotones(QWidget* cuerpo, QWidget* pieza);
BotonDeAlerta botonDeDialogo(const QString& texto, const QString& clave, bool valor, bool relleno);

// A dialog with a title and a text field (focused, with the hint, holding `inicial`);
// "Guardar" or Enter give the text as typed, "Cancelar" nothing.
QCoro::Task<std::optional<QString>> showBoardTextPrompt(QWidget* context, QString titulo, QString hint,
                                                        QString inicial = {});

// "Nueva columna": a name and one of the six colours ("#45ACF7" at first); "Crear" with a
// name makes the label (`createLabel`) and answers its id. A creation the server refused
// says so ("No se creó la columna") and answers nothing. Enter does not confirm.
QCoro::Task<std::optional<QString>> showNewStatePrompt(QWidget* context, ModeloDelTablero& modelo);

// "Color de la columna": the six colours, the one equal to `actual` (exactly) ringed; a tap
// answers its text.
QCoro::Task<std::optional<QString>> showStateColorPicker(QWidget* context, std::optional<QString> actual);

// One colour swatch: a circle of the colour, ringed in the text colour while chosen.
class MuestraDeColor : public QAbstractButton {
    Q_OBJECT

public:
    MuestraDeColor(const QString& hex, double lado, QWidget* parent = nullptr);
    const QString& hex() const { return hex_; }
    void setElegida(bool elegida);
    bool elegida() const { return elegida_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString hex_;
    double lado_;
    bool elegida_ = false;
};

// The Spanish name of one of the six colours ("Verde", "Azul", …).
QString nombreDeColorDeColumna(const QString& hex);

}  // namespace tolvan
