#pragma once

#include <QColor>
#include <QString>
#include <QVariant>
#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class QPushButton;
class QWidget;

namespace tolvan {

// One button of an alert dialog: what it says, its key, its look and the value it closes
// the dialog with.
struct BotonDeAlerta {
    QString texto;
    QString clave;
    QVariant valor;
    bool relleno = false;         // filled, else a text button
    std::optional<QColor> color;  // ink of a text button, or fill of a filled one
    bool foco = false;            // takes the focus when the dialog opens
};

// Builds the content of an alert dialog into `tarjeta`: the title, the message in secondary
// text and the buttons at the end of a row, or stacked at the end when the row does not fit.
// A button closes the layer with its value.
QWidget* contenidoDeAlerta(QWidget* tarjeta, const QString& titulo, const QString& mensaje,
                           const std::vector<BotonDeAlerta>& botones);

// Opens a centred alert dialog (card key `clave`, 400 px wide) with that content and waits:
// the value of the button pressed, or nothing when dismissed.
QCoro::Task<QVariant> mostrarAlerta(QWidget* contexto, QString clave, QString titulo, QString mensaje,
                                    std::vector<BotonDeAlerta> botones);

// Paints a stock button in a colour of our own: the ink of a text button, or the fill of a
// filled one (with its readable ink).
void colorearBoton(QPushButton* boton, const QColor& color, bool relleno);

}  // namespace tolvan
