/*
 * Builds a month calendar and wraps it in a coroutine that opens it in a modal layer and yields
 * the chosen date, or nothing. Two dates drive it: the month on view, moved by the arrows and the
 * year field, and the selection, set by clicking a day. Changes to either end in reconstruir(),
 * which rewrites the title and replaces the day cells. The event filter runs the year edit: it
 * watches the title and the field all the time, and the whole application while an edit is open.
 */
#include "core/ui/selectores/custom_calendar_dialog.h"

#include "core/ui/iconos/icono.h"

#include "core/ui/menus/capa_modal.h"
#include "core/ui/selectores/reglas_de_selectores.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace tolvan {

namespace {

// Indexed from 0 while QDate counts months from 1, so nombreDeMes() subtracts one.
const std::array<const char*, 12> kMeses = {"Enero", "Febrero", "Marzo",      "Abril",   "Mayo",      "Junio",
                                            "Julio", "Agosto",  "Septiembre", "Octubre", "Noviembre", "Diciembre"};
// Monday comes first because diaEnCelda() treats column 0 as Monday; the two orders have to agree.
const std::array<const char*, 7> kIniciales = {"L", "M", "M", "J", "V", "S", "D"};
// Shared by the cells' fixed height, the rows' minimum height and the height of the whole grid, so
// these change together.
constexpr int kAltoDeFila = 40;

// A day of the grid: a circle of at most 36 × 36 centred in its cell.
class CeldaDeDia : public QAbstractButton {
public:
    // Both flags are fixed for the life of the cell; a new selection shows because reconstruir()
    // makes new cells.
    CeldaDeDia(int dia, bool elegido, bool hoy, QWidget* parent)
        : QAbstractButton(parent), elegido_(elegido), hoy_(hoy) {
        setText(QString::number(dia));
        setObjectName(QStringLiteral("calendario-dia-") + QString::number(dia));
        setAccessibleName(text());
        setFixedHeight(kAltoDeFila);
        setMinimumWidth(36);
        setCursor(Qt::PointingHandCursor);
        // Tab reaches a day but a click gives it no focus, so clicking a day does not by itself
        // take the focus from the year field.
        setFocusPolicy(Qt::TabFocus);
        setProperty("elegido", elegido);
        setProperty("hoy", hoy);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const TolvanColors c = TolvanColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A cell 50 wide and 40 high gives a side of 36 and a circle starting at (7, 2); a smaller
        // cell shrinks the circle instead of clipping it.
        const double lado = std::min({36.0, double(width()), double(height())});
        const QRectF circulo(width() / 2.0 - lado / 2, height() / 2.0 - lado / 2, lado, lado);
        QFont f = font();
        f.setPixelSize(12);
        QColor tinta = c.texto;
        // The order sets the priority: selected beats today, and today beats hover, so a selected
        // today is painted as selected.
        if (elegido_) {
            p.setPen(Qt::NoPen);
            p.setBrush(c.acento);
            p.drawEllipse(circulo);
            tinta = c.sobreAcento;
            f.setBold(true);
        } else if (hoy_) {
            p.setPen(QPen(c.acento, 1));
            p.setBrush(Qt::NoBrush);
            // Half a pixel inwards keeps the whole 1-pixel stroke inside the circle.
            p.drawEllipse(circulo.adjusted(0.5, 0.5, -0.5, -0.5));
            tinta = c.acento;
            f.setBold(true);
        } else if (underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(c.superficieAlta);
            p.drawEllipse(circulo);
        }
        if (hasFocus()) {
            p.setPen(QPen(c.acento, 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(circulo.adjusted(1, 1, -1, -1));
        }
        p.setFont(f);
        p.setPen(tinta);
        p.drawText(circulo, Qt::AlignCenter, text());
    }
    // The hover fill depends on underMouse(), so entering and leaving must each ask for a repaint.
    void enterEvent(QEnterEvent* e) override {
        update();
        QAbstractButton::enterEvent(e);
    }
    void leaveEvent(QEvent* e) override {
        update();
        QAbstractButton::leaveEvent(e);
    }

private:
    bool elegido_;
    bool hoy_;
};

QToolButton* flecha(QWidget* parent, NombreDeIcono glifo, const QString& ayuda, const QString& clave, int tamano) {
    auto* b = new QToolButton(parent);
    b->setIcon(icono(glifo, RanuraDeColor::texto, b));
    b->setIconSize(QSize(tamano + 4, tamano + 4));
    b->setToolTip(ayuda);
    b->setAccessibleName(ayuda);
    b->setObjectName(clave);
    b->setMinimumSize(36, 44);
    b->setAutoRaise(true);
    QFont f = b->font();
    f.setPixelSize(tamano);
    b->setFont(f);
    // HexArgb keeps the alpha of the theme colours, which the default colour name would drop. The
    // hover radius of 18 is half the minimum width of 36.
    b->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; background: transparent; }"
                                    "QToolButton:hover { background: %2; border-radius: 18px; }")
                         .arg(TolvanColorsX::colors(parent).texto.name(QColor::HexArgb),
                              TolvanColorsX::colors(parent).superficieAlta.name(QColor::HexArgb)));
    return b;
}

}  // namespace

// Takes 1 to 12. Anything else, such as the 0 that an invalid QDate gives as its month, makes at()
// throw.
QString CustomCalendarDialog::nombreDeMes(int mes) {
    return QString::fromUtf8(kMeses.at(static_cast<size_t>(mes - 1)));
}

// Long: one straight build of the dialog: the month header with its year field, the weekday
// initials, the days grid and the buttons, top to bottom in the order it shows.
CustomCalendarDialog::CustomCalendarDialog(const QDateTime& inicial, const QDate& hoy, QWidget* parent)
    : QWidget(parent),
      _selectedDate(inicial),
      _focusedMonth(QDate(inicial.date().year(), inicial.date().month(), 1)),
      hoy_(hoy) {
    // _focusedMonth is kept on the 1st of its month, since the grid rules read the weekday of the
    // 1st from it.
    setObjectName(QStringLiteral("calendario-caja"));
    const TolvanColors c = TolvanColorsX::colors(parent);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(16, 16, 16, 16);
    v->setSpacing(4);

    auto* cabecera = new QHBoxLayout;
    cabecera->setSpacing(0);
    auto* anioAnterior = flecha(this, "keyboard_double_arrow_left", QStringLiteral("Año anterior"),
                                QStringLiteral("calendario-anio-anterior"), 18);
    auto* mesAnterior =
        flecha(this, "chevron_left", QStringLiteral("Mes anterior"), QStringLiteral("calendario-mes-anterior"), 20);
    auto* mesSiguiente =
        flecha(this, "chevron_right", QStringLiteral("Mes siguiente"), QStringLiteral("calendario-mes-siguiente"), 20);
    auto* anioSiguiente = flecha(this, "keyboard_double_arrow_right", QStringLiteral("Año siguiente"),
                                 QStringLiteral("calendario-anio-siguiente"), 18);
    // All four arrows go through mover(), which leaves the carrying to moverMes(): one month back
    // from January lands in December of the year before.
    connect(anioAnterior, &QToolButton::clicked, this, [this] { mover(-1, 0); });
    connect(mesAnterior, &QToolButton::clicked, this, [this] { mover(0, -1); });
    connect(mesSiguiente, &QToolButton::clicked, this, [this] { mover(0, 1); });
    connect(anioSiguiente, &QToolButton::clicked, this, [this] { mover(1, 0); });

    auto* centro = new QWidget(this);
    cabecera_ = new QStackedLayout(centro);
    titulo_ = new QLabel(centro);
    titulo_->setObjectName(QStringLiteral("calendario-titulo"));
    titulo_->setAlignment(Qt::AlignCenter);
    titulo_->setToolTip(QStringLiteral("Doble click o pulsación larga para escribir año"));
    QFont ft = titulo_->font();
    ft.setPixelSize(16);
    ft.setBold(true);
    titulo_->setFont(ft);
    titulo_->setStyleSheet(QStringLiteral("color: %1;").arg(c.acento.name(QColor::HexArgb)));
    // A label has no click signals, so its double clicks and long presses are picked up in
    // eventFilter().
    titulo_->installEventFilter(this);
    pulsacion_ = new QTimer(this);
    // One shot per press: eventFilter() starts it on press and stops it on release, so it fires
    // only if the button stays down for 500 ms.
    pulsacion_->setSingleShot(true);
    pulsacion_->setInterval(500);
    connect(pulsacion_, &QTimer::timeout, this, &CustomCalendarDialog::empezarEdicionDeAnio);
    // The wrapper fills the stacked page while the field keeps its fixed 72 × 32 in the centre.
    auto* caja = new QWidget(centro);
    auto* cajaLayout = new QHBoxLayout(caja);
    cajaLayout->setContentsMargins(0, 0, 0, 0);
    anio_ = new QLineEdit(caja);
    anio_->setObjectName(QStringLiteral("calendario-anio"));
    anio_->setAccessibleName(QStringLiteral("Año"));
    anio_->setFixedSize(72, 32);
    anio_->setAlignment(Qt::AlignCenter);
    // This is a hint for on-screen keyboards and rejects nothing; anioEscrito() decides what
    // counts as a year.
    anio_->setInputMethodHints(Qt::ImhDigitsOnly);
    anio_->setMaxLength(6);
    QFont fa = anio_->font();
    fa.setPixelSize(13);
    fa.setBold(true);
    anio_->setFont(fa);
    anio_->setStyleSheet(QStringLiteral("color: %1;").arg(c.acento.name(QColor::HexArgb)));
    anio_->installEventFilter(this);
    connect(anio_, &QLineEdit::returnPressed, this, &CustomCalendarDialog::terminarEdicionDeAnio);
    cajaLayout->addWidget(anio_, 0, Qt::AlignCenter);
    // The order of these two calls gives the page numbers used by the year edit: 0 is the title, 1
    // the field.
    cabecera_->addWidget(titulo_);
    cabecera_->addWidget(caja);

    cabecera->addWidget(anioAnterior);
    cabecera->addWidget(mesAnterior);
    cabecera->addWidget(centro, 1);
    cabecera->addWidget(mesSiguiente);
    cabecera->addWidget(anioSiguiente);
    v->addLayout(cabecera);

    auto* iniciales = new QHBoxLayout;
    iniciales->setSpacing(0);
    for (int i = 0; i < 7; ++i) {
        auto* l = new QLabel(QString::fromLatin1(kIniciales[static_cast<size_t>(i)]), this);
        l->setObjectName(QStringLiteral("calendario-inicial-") + QString::number(i));
        l->setAlignment(Qt::AlignCenter);
        l->setProperty("estilo", QStringLiteral("secundario"));
        l->setMinimumHeight(28);
        // Equal stretch and no spacing, as in the grid below, keep each initial over its column of
        // days.
        iniciales->addWidget(l, 1);
    }
    v->addLayout(iniciales);

    grilla_ = new QWidget(this);
    celdas_ = new QGridLayout(grilla_);
    celdas_->setContentsMargins(0, 0, 0, 0);
    celdas_->setSpacing(0);
    for (int col = 0; col < 7; ++col) celdas_->setColumnStretch(col, 1);
    v->addWidget(grilla_);
    // Takes up the spare height when a month with fewer rows makes the grid shorter.
    v->addStretch();

    auto* acciones = new QHBoxLayout;
    acciones->setSpacing(8);
    acciones->addStretch();
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("calendario-cancelar"));
    cancelar->setProperty("estilo", QStringLiteral("texto"));
    cancelar->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(c.textoSecundario.name(QColor::HexArgb)));
    auto* aceptar = new QPushButton(QStringLiteral("Aceptar"), this);
    aceptar->setObjectName(QStringLiteral("calendario-aceptar"));
    aceptar->setProperty("estilo", QStringLiteral("texto"));
    for (QPushButton* b : {cancelar, aceptar}) {
        b->setAccessibleName(b->text());
        b->setMinimumHeight(44);
        acciones->addWidget(b);
    }
    // Closing without a value is what mostrarCalendario() turns into an empty result.
    connect(cancelar, &QPushButton::clicked, this, [this] {
        if (CapaModal* capa = CapaModal::de(this)) capa->cerrar();
    });
    // Hands over the selection, not the month on view: paging to another month without clicking a
    // day returns the earlier selection.
    connect(aceptar, &QPushButton::clicked, this, [this] {
        if (CapaModal* capa = CapaModal::de(this)) capa->cerrar(_selectedDate);
    });
    v->addLayout(acciones);
    // Has to come last, as it uses the title, the grid and its layout made above.
    reconstruir();
}

// Covers a dialog destroyed in the middle of a year edit. Removing a filter that is not installed
// does nothing.
CustomCalendarDialog::~CustomCalendarDialog() { qApp->removeEventFilter(this); }

// Moves only the view. The selected day keeps its date and is marked again when its month comes
// back.
void CustomCalendarDialog::mover(int anios, int meses) {
    _focusedMonth = moverMes(_focusedMonth, anios, meses);
    reconstruir();
}

// The day must exist in the month on view, which holds for the cells because they are made only
// for real days. Choosing sets the time to midnight; accepting without choosing keeps the time of
// the initial value.
void CustomCalendarDialog::elegirDia(int dia) {
    _selectedDate = QDateTime(QDate(_focusedMonth.year(), _focusedMonth.month(), dia), QTime(0, 0));
    reconstruir();
}

void CustomCalendarDialog::empezarEdicionDeAnio() {
    // A double click and a long press both lead here; a second call must not overwrite a year
    // being typed.
    if (editandoAnio_) return;
    editandoAnio_ = true;
    // A press anywhere outside the field ends the edit: watch every press while editing.
    qApp->installEventFilter(this);
    anio_->setText(QString::number(_focusedMonth.year()));
    cabecera_->setCurrentIndex(1);
    // The page is switched first because a hidden field cannot take the focus. Selecting the text
    // lets the first digit typed replace the old year.
    anio_->setFocus(Qt::OtherFocusReason);
    anio_->selectAll();
}

// Enter, loss of focus and a press elsewhere can all end the same edit. Clearing the flag first
// makes the later calls return at once, such as the one queued when the field loses focus on being
// hidden.
void CustomCalendarDialog::terminarEdicionDeAnio() {
    if (!editandoAnio_) return;
    editandoAnio_ = false;
    qApp->removeEventFilter(this);
    // In March, "2030" moves the view to 1 March 2030, while "1850" or an empty field is dropped
    // and the view stays where it was.
    if (const std::optional<int> anio = anioEscrito(anio_->text()))
        _focusedMonth = QDate(*anio, _focusedMonth.month(), 1);
    cabecera_->setCurrentIndex(0);
    reconstruir();
}

bool CustomCalendarDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == titulo_) {
        // Qt sends the second press of a double click as this event instead of a plain press, so
        // it does not start the long-press timer again.
        if (event->type() == QEvent::MouseButtonDblClick) {
            pulsacion_->stop();
            empezarEdicionDeAnio();
            return true;
        }
        // A long press (half a second) also starts editing.
        if (event->type() == QEvent::MouseButtonPress) pulsacion_->start();
        if (event->type() == QEvent::MouseButtonRelease) pulsacion_->stop();
    }
    // Put off to the next turn of the event loop, so that pages and cells do not change while the
    // focus change is still being delivered. With this object as context, the call is dropped if
    // the dialog is gone by then.
    if (watched == anio_ && event->type() == QEvent::FocusOut)
        QTimer::singleShot(0, this, [this] { terminarEdicionDeAnio(); });
    // During an edit the filter sits on the application and also receives objects that are not
    // widgets, so the type is checked before the cast.
    const bool enElCampo =
        watched == anio_ || (watched->isWidgetType() && anio_->isAncestorOf(static_cast<QWidget*>(watched)));
    // The press is not consumed. After typing 2030, pressing the next-year arrow first applies
    // 2030 and then moves on to 2031.
    if (editandoAnio_ && event->type() == QEvent::MouseButtonPress && !enElCampo) terminarEdicionDeAnio();
    return QWidget::eventFilter(watched, event);
}

// Replaces every cell instead of updating them, as the number of rows and each day's column differ
// between months.
void CustomCalendarDialog::reconstruir() {
    titulo_->setText(nombreDeMes(_focusedMonth.month()) + u' ' + QString::number(_focusedMonth.year()));
    // The cells go later: this may run inside the clicked signal of one of them.
    while (QLayoutItem* item = celdas_->takeAt(0)) {
        if (QWidget* viejo = item->widget()) {
            viejo->hide();
            // Old cells live on until the event loop deletes them; without a name they cannot be
            // mistaken for the new cell of the same day.
            viejo->setObjectName(QString());
            viejo->deleteLater();
        }
        // takeAt() hands over the layout item, which is separate from its widget and has to be
        // deleted here.
        delete item;
    }
    const int filas = filasDelMes(_focusedMonth);
    const QDate elegida = _selectedDate.date();
    for (int fila = 0; fila < filas; ++fila) {
        celdas_->setRowMinimumHeight(fila, kAltoDeFila);
        for (int col = 0; col < 7; ++col) {
            const int dia = diaEnCelda(_focusedMonth, fila, col);
            // Zero marks a position before the 1st or after the last day; it stays empty.
            if (dia == 0) continue;
            const QDate fecha(_focusedMonth.year(), _focusedMonth.month(), dia);
            auto* celda = new CeldaDeDia(dia, fecha == elegida, fecha == hoy_, grilla_);
            // Only the day number is captured. The month is read at click time, which is right
            // because the cells are remade whenever the month changes.
            connect(celda, &QAbstractButton::clicked, this, [this, dia] { elegirDia(dia); });
            celdas_->addWidget(celda, fila, col);
            // A child created under a parent that is already on screen starts hidden.
            celda->show();
        }
    }
    // Five rows give 200 pixels and six give 240.
    grilla_->setFixedHeight(filas * kAltoDeFila);
}

// The dates are taken by value so that the coroutine holds its own copies while it is suspended;
// the context pointer is not used after the wait.
QCoro::Task<std::optional<QDateTime>> mostrarCalendario(QWidget* context, QDateTime inicial, std::optional<QDate> hoy) {
    CapaModal::Opciones o;
    o.clave = QStringLiteral("calendario");
    o.ancho = 320;
    o.radio = 16;
    const QDate hoyReal = hoy.value_or(QDate::currentDate());
    auto constructor = [inicial, hoyReal](QWidget* tarjeta) -> QWidget* {
        return new CustomCalendarDialog(inicial, hoyReal, tarjeta);
    };
    CapaModal* capa = CapaModal::abrir(context, std::move(o), constructor);
    auto espera = capa->resultado();
    const QVariant valor = co_await espera;
    // An invalid value means the layer closed without a date.
    if (!valor.isValid()) co_return std::nullopt;
    co_return valor.toDateTime();
}

}  // namespace tolvan
