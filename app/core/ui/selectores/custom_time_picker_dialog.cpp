/*
 * Builds an hour and minute picker and a coroutine that opens it in a modal layer and yields the
 * chosen time, or nothing. Both columns come from the same builder, which gets a pointer to the
 * number it changes and a slot for the label that shows it. An arrow press rewrites its number
 * through the wrapping rules and then refreshes both labels. The numbers are read again only when
 * the time is accepted.
 */
#include "core/ui/selectores/custom_time_picker_dialog.h"

#include "core/ui/iconos/icono.h"

#include "core/ui/menus/capa_modal.h"
#include "core/ui/selectores/reglas_de_selectores.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvan {

// Pads to width 2 in base 10, so 7 becomes "07" and 12 stays "12".
QString CustomTimePickerDialog::dosDigitos(int valor) {
    return QStringLiteral("%1").arg(valor, 2, 10, QLatin1Char('0'));
}

// The starting values are used as given, without rounding to the step: minute 7 shows as "07", and
// one press up makes it 12.
CustomTimePickerDialog::CustomTimePickerDialog(int hora, int minuto, QWidget* parent)
    : QWidget(parent), _hour(hora), _minute(minuto) {
    setObjectName(QStringLiteral("hora-caja"));
    const TolvanColors c = TolvanColorsX::colors(parent);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(16, 16, 16, 16);
    v->setSpacing(8);
    auto* titulo = new QLabel(QStringLiteral("Elegí la hora"), this);
    QFont ft = titulo->font();
    ft.setPixelSize(12);
    ft.setBold(true);
    ft.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    titulo->setFont(ft);
    titulo->setStyleSheet(QStringLiteral("color: %1;").arg(c.acento.name(QColor::HexArgb)));
    v->addWidget(titulo);

    auto* fila = new QHBoxLayout;
    fila->setSpacing(0);
    fila->addStretch();
    // The column keeps the address of _hour for its arrows and stores its new label in cajaHora_.
    // Hours run from 0 to 23 in steps of 1.
    fila->addWidget(columna(QStringLiteral("hora"), 23, 1, &_hour, &cajaHora_));
    fila->addSpacing(10);
    auto* dos = new QLabel(QStringLiteral(":"), this);
    QFont fd = dos->font();
    fd.setPixelSize(28);
    dos->setFont(fd);
    dos->setStyleSheet(QStringLiteral("color: %1;").arg(c.texto.name(QColor::HexArgb)));
    fila->addWidget(dos);
    fila->addSpacing(10);
    // With a maximum of 59 and a step of 5, the highest value reached by wrapping down is 55.
    fila->addWidget(columna(QStringLiteral("minuto"), 59, 5, &_minute, &cajaMinuto_));
    fila->addStretch();
    v->addLayout(fila);

    auto* acciones = new QHBoxLayout;
    acciones->setSpacing(8);
    acciones->addStretch();
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("hora-cancelar"));
    cancelar->setProperty("estilo", QStringLiteral("texto"));
    cancelar->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(c.textoSecundario.name(QColor::HexArgb)));
    auto* aceptar = new QPushButton(QStringLiteral("Aceptar"), this);
    aceptar->setObjectName(QStringLiteral("hora-aceptar"));
    aceptar->setProperty("estilo", QStringLiteral("texto"));
    for (QPushButton* b : {cancelar, aceptar}) {
        b->setAccessibleName(b->text());
        b->setMinimumHeight(44);
        acciones->addWidget(b);
    }
    // No value is passed, which mostrarSelectorDeHora() reads as nothing chosen.
    connect(cancelar, &QPushButton::clicked, this, [this] {
        if (CapaModal* capa = CapaModal::de(this)) capa->cerrar();
    });
    connect(aceptar, &QPushButton::clicked, this, [this] {
        // The time is made at the moment of the click, from whatever the arrows have left in the
        // two numbers.
        if (CapaModal* capa = CapaModal::de(this)) capa->cerrar(QTime(_hour, _minute));
    });
    v->addLayout(acciones);
    // Both label pointers are null until the columns are built, so the first refresh comes after
    // them.
    mostrar();
}

// Makes one column: up arrow, value box, down arrow. The pointer to the value is kept by the click
// handlers, so it must live as long as the dialog; both callers pass a member.
QWidget* CustomTimePickerDialog::columna(const QString& nombre, int maximo, int paso, int* valor, QLabel** caja) {
    const TolvanColors c = TolvanColorsX::colors(parentWidget());
    auto* col = new QWidget(this);
    auto* v = new QVBoxLayout(col);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    // Captures by reference, which is fine because it is called only while the column is being
    // built.
    auto flecha = [&](NombreDeIcono glifo, const QString& clave, const QString& rotulo) {
        auto* b = new QToolButton(col);
        b->setIcon(icono(glifo, RanuraDeColor::texto, b));
        b->setIconSize(QSize(26, 26));
        b->setObjectName(clave);
        b->setAccessibleName(rotulo);
        b->setToolTip(rotulo);
        b->setFixedSize(50, 44);
        b->setAutoRaise(true);
        b->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; background: transparent;"
                                        " font-size: 18px; }"
                                        "QToolButton:hover { background: %2; border-radius: 14px; }")
                             .arg(c.texto.name(QColor::HexArgb), c.superficieAlta.name(QColor::HexArgb)));
        return b;
    };
    const QString etiqueta = nombre == QLatin1String("hora") ? QStringLiteral("hora") : QStringLiteral("minuto");
    auto* arriba = flecha("keyboard_arrow_up", nombre + QStringLiteral("-subir"), QStringLiteral("Subir ") + etiqueta);
    auto* abajo = flecha("keyboard_arrow_down", nombre + QStringLiteral("-bajar"), QStringLiteral("Bajar ") + etiqueta);
    *caja = new QLabel(col);
    (*caja)->setObjectName(nombre + QStringLiteral("-valor"));
    (*caja)->setFixedSize(50, 45);
    (*caja)->setAlignment(Qt::AlignCenter);
    (*caja)->setStyleSheet(
        QStringLiteral("QLabel { background: %1; border: 1px solid %2; border-radius: 14px;"
                       " color: %3; font-size: 22px; font-weight: 700; }")
            .arg(c.fondo.name(QColor::HexArgb), c.divisor.name(QColor::HexArgb), c.acento.name(QColor::HexArgb)));
    // The handlers capture copies, since they run long after this call has returned. Hour 23 goes
    // up to 0, and minute 55 goes up to 0 without carrying into the hour.
    connect(arriba, &QToolButton::clicked, this, [this, valor, maximo, paso] {
        *valor = subirValor(*valor, maximo, paso);
        mostrar();
    });
    // From 0, the hour goes down to 23 and the minute to 55.
    connect(abajo, &QToolButton::clicked, this, [this, valor, maximo, paso] {
        *valor = bajarValor(*valor, maximo, paso);
        mostrar();
    });
    v->addWidget(arriba);
    v->addWidget(*caja);
    v->addWidget(abajo);
    return col;
}

// Writes both labels whichever number changed, so the columns need not know about each other.
void CustomTimePickerDialog::mostrar() {
    cajaHora_->setText(dosDigitos(_hour));
    cajaMinuto_->setText(dosDigitos(_minute));
}

// The hour and minute are copied into the builder, and the coroutine sleeps until the layer gives
// its result.
QCoro::Task<std::optional<QTime>> mostrarSelectorDeHora(QWidget* context, int hora, int minuto) {
    CapaModal::Opciones o;
    o.clave = QStringLiteral("selector-de-hora");
    o.ancho = 260;
    o.radio = 16;
    auto constructor = [hora, minuto](QWidget* tarjeta) -> QWidget* {
        return new CustomTimePickerDialog(hora, minuto, tarjeta);
    };
    CapaModal* capa = CapaModal::abrir(context, std::move(o), constructor);
    auto espera = capa->resultado();
    const QVariant valor = co_await espera;
    // Closing the layer without a value gives an invalid QVariant, which becomes an empty result.
    if (!valor.isValid()) co_return std::nullopt;
    co_return valor.toTime();
}

}  // namespace tolvan
