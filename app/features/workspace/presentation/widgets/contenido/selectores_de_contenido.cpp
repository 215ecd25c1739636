/*
 * Asks the user for a day or a time in a modal layer and hands the answer back through a
 * coroutine. Each function opens the layer with a builder that creates the picker and wraps it
 * with `marco`, then suspends until the layer gives its result. "Listo" closes the layer with the
 * picker's value and "Cancelar" closes it without one; a result that holds no valid date or time
 * becomes `nullopt`, so the caller can tell a cancelled choice from a made one.
 */
#include "features/workspace/presentation/widgets/contenido/selectores_de_contenido.h"

#include "core/ui/menus/capa_modal.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/contenido/piezas_de_detalle.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace tolvan {

namespace {

// The heading, the picker and the two buttons; "Listo" closes the layer with what `valor`
// reads from the picker.
QWidget* marco(QWidget* tarjeta, const QString& titulo, const QString& clave, QWidget* selector,
               const std::function<QVariant()>& valor) {
    const TolvanColors c = TolvanColorsX::colors(tarjeta);
    auto* caja = new QWidget(tarjeta);
    caja->setObjectName(clave);
    auto* v = new QVBoxLayout(caja);
    v->setContentsMargins(20, 20, 20, 12);
    v->setSpacing(12);
    v->addWidget(etiquetaDeDetalle(titulo, 17, 700, c.texto, caja));
    // The picker is created without a parent, so from here `caja` owns it and deletes it with
    // itself.
    selector->setParent(caja);
    v->addWidget(selector);
    auto* botones = new QHBoxLayout;
    // The stretch takes the free width and pushes both buttons to the right.
    botones->addStretch(1);
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), caja);
    cancelar->setObjectName(clave + QStringLiteral("-cancelar"));
    // A text button, as the other dialogs' "Cancelar".
    cancelar->setProperty("estilo", QStringLiteral("texto"));
    auto* listo = new QPushButton(QStringLiteral("Listo"), caja);
    listo->setObjectName(clave + QStringLiteral("-listo"));
    listo->setProperty("estilo", QStringLiteral("relleno"));
    for (auto* b : {cancelar, listo}) b->setMinimumHeight(44);
    botones->addWidget(cancelar);
    botones->addWidget(listo);
    v->addLayout(botones);
    // `caja` is the context object, so the connection ends with it. The layer is looked up at the
    // click, so `marco` needs no pointer to it while building.
    QObject::connect(cancelar, &QPushButton::clicked, caja, [caja] {
        if (auto* capa = CapaModal::de(caja)) capa->cerrar();
    });
    // `valor` is captured by copy because the reference points to a caller's temporary that is
    // gone by the time of the click. It runs before `cerrar` is entered, while the picker still
    // exists.
    QObject::connect(listo, &QPushButton::clicked, caja, [caja, valor] {
        if (auto* capa = CapaModal::de(caja)) capa->cerrar(valor());
    });
    return caja;
}

}  // namespace

QCoro::Task<std::optional<QDate>> elegirDia(QWidget* contexto, QString titulo, QDate inicial, RangoDeDias rango) {
    CapaModal::Opciones o;
    o.ancho = 360;
    o.radio = 16;
    o.clave = QStringLiteral("selector-de-dia");
    // Capturing by reference works because the parameters are taken by value and live in the
    // coroutine's frame until it finishes.
    auto constructor = [&](QWidget* tarjeta) {
        auto* calendario = new QCalendarWidget;
        calendario->setObjectName(QStringLiteral("selector-de-dia-calendario"));
        calendario->setLocale(QLocale(QLocale::Spanish));
        calendario->setFirstDayOfWeek(Qt::Monday);
        calendario->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        calendario->setDateRange(rango.primero, rango.ultimo);
        // Brings a start day outside the range to its nearest end: with a range from 5 March, 1
        // March selects the 5th. `std::clamp` needs `primero` not to be after `ultimo`.
        calendario->setSelectedDate(std::clamp(inicial, rango.primero, rango.ultimo));
        return marco(tarjeta, titulo, QStringLiteral("selector-de-dia"), calendario,
                     [calendario] { return QVariant(calendario->selectedDate()); });
    };
    QPointer<CapaModal> capa = CapaModal::abrir(contexto, o, constructor);
    // Kept in a local so that the awaited object lives in the frame for the whole suspension.
    auto espera = capa->resultado();
    const QVariant r = co_await espera;
    // `canConvert` looks only at the type, so validity is checked as well; a null date would
    // otherwise pass as a choice.
    if (!r.canConvert<QDate>() || !r.toDate().isValid()) co_return std::nullopt;
    co_return r.toDate();
}

QCoro::Task<std::optional<QTime>> elegirHora(QWidget* contexto, QString titulo, QTime inicial) {
    CapaModal::Opciones o;
    o.ancho = 300;
    o.radio = 16;
    o.clave = QStringLiteral("selector-de-hora");
    auto constructor = [&](QWidget* tarjeta) {
        auto* hora = new QTimeEdit(inicial);
        hora->setObjectName(QStringLiteral("selector-de-hora-campo"));
        // Shows 24-hour time without seconds, so only hour and minute can be edited.
        hora->setDisplayFormat(QStringLiteral("HH:mm"));
        hora->setMinimumHeight(44);
        // The heading is a separate label, so the field carries the title itself for screen
        // readers.
        hora->setAccessibleName(titulo);
        return marco(tarjeta, titulo, QStringLiteral("selector-de-hora"), hora,
                     [hora] { return QVariant(hora->time()); });
    };
    QPointer<CapaModal> capa = CapaModal::abrir(contexto, o, constructor);
    auto espera = capa->resultado();
    const QVariant r = co_await espera;
    // Midnight is a valid time and passes; only a missing or invalid one counts as no choice.
    if (!r.canConvert<QTime>() || !r.toTime().isValid()) co_return std::nullopt;
    co_return r.toTime();
}

}  // namespace tolvan
