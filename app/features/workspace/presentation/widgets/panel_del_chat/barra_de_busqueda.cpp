/*
 * Lays out the chat's search field, hit counter and buttons, and keeps them in step with a state
 * pushed in from outside. Typing goes out as textoCambiado and the buttons as their own signals;
 * the answer comes back through setEstado, which works out the counter and whether the arrows show
 * and can be pressed. callado_ mutes the field's signal while the code itself writes the text, so
 * a state never comes back as typing. Colours are read again when the style or palette changes.
 */
#include "features/workspace/presentation/widgets/panel_del_chat/barra_de_busqueda.h"

#include "core/ui/iconos/icono.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

namespace tolvan {

// Blankness is judged on the trimmed query, so two spaces give no text. foco counts from 0: foco 2
// with 5 coincidencias reads "3/5".
std::optional<QString> textoDelContador(const EstadoDeBusqueda& e) {
    if (e.consulta.trimmed().isEmpty()) return std::nullopt;
    if (e.coincidencias <= 0) return QStringLiteral("0");
    return QStringLiteral("%1/%2").arg(e.foco + 1).arg(e.coincidencias);
}

namespace {

QToolButton* boton(const QString& clave, const QString& etiqueta, QWidget* padre) {
    auto* b = new QToolButton(padre);
    b->setObjectName(clave);
    b->setToolTip(etiqueta);
    b->setAccessibleName(etiqueta);
    b->setProperty("estilo", QStringLiteral("icono"));
    b->setFixedSize(44, 44);
    b->setIconSize(QSize(22, 22));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

}  // namespace

BarraDeBusqueda::BarraDeBusqueda(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("barra-de-busqueda"));
    setAccessibleName(QStringLiteral("Buscar en el chat"));
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(12, 8, 12, 8);
    fila->setSpacing(0);
    campo_ = new QLineEdit(this);
    campo_->setObjectName(QStringLiteral("busqueda.campo"));
    campo_->setAccessibleName(QStringLiteral("Buscar en el chat"));
    campo_->setPlaceholderText(QStringLiteral("Buscar en el chat…"));
    campo_->setClearButtonEnabled(false);
    campo_->setMinimumHeight(40);
    QFont f = campo_->font();
    f.setPixelSize(14);
    campo_->setFont(f);
    connect(campo_, &QLineEdit::textChanged, this, [this](const QString& texto) {
        if (!callado_) Q_EMIT textoCambiado(texto);
    });
    fila->addWidget(campo_, 1);
    fila->addSpacing(8);
    contador_ = new QLabel(this);
    contador_->setObjectName(QStringLiteral("busqueda.contador"));
    QFont fc = contador_->font();
    fc.setPixelSize(12);
    contador_->setFont(fc);
    fila->addWidget(contador_);
    fila->addSpacing(4);
    anterior_ = boton(QStringLiteral("busqueda.anterior"), QStringLiteral("Anterior"), this);
    connect(anterior_, &QToolButton::clicked, this, &BarraDeBusqueda::anterior);
    fila->addWidget(anterior_);
    siguiente_ = boton(QStringLiteral("busqueda.siguiente"), QStringLiteral("Siguiente"), this);
    connect(siguiente_, &QToolButton::clicked, this, &BarraDeBusqueda::siguiente);
    fila->addWidget(siguiente_);
    cerrar_ = boton(QStringLiteral("busqueda.cerrar"), QStringLiteral("Cerrar búsqueda"), this);
    connect(cerrar_, &QToolButton::clicked, this, &BarraDeBusqueda::cerrar);
    fila->addWidget(cerrar_);
    // Both calls use the children made above, so they come last. The empty state starts the bar
    // with the counter and the arrows hidden.
    setEstado({});
    aplicarColores();
}

void BarraDeBusqueda::setEstado(const EstadoDeBusqueda& estado) {
    // Written only when it differs: setText moves the cursor to the end, which would disturb
    // someone typing in the middle of the query when the owner sends that same query back.
    if (campo_->text() != estado.consulta) {
        callado_ = true;
        campo_->setText(estado.consulta);
        callado_ = false;
    }
    const std::optional<QString> texto = textoDelContador(estado);
    contador_->setVisible(texto.has_value());
    contador_->setText(texto.value_or(QString()));
    contador_->setAccessibleName(texto.value_or(QString()));
    anterior_->setVisible(texto.has_value());
    siguiente_->setVisible(texto.has_value());
    // With a query that is not blank and no hits, the arrows stay visible but disabled beside a
    // "0".
    const bool hay = estado.coincidencias > 0;
    anterior_->setEnabled(hay);
    siguiente_->setEnabled(hay);
}

// Only the field changes here; the counter and the arrows keep the last state until the next
// setEstado.
void BarraDeBusqueda::vaciar() {
    callado_ = true;
    campo_->clear();
    callado_ = false;
}

void BarraDeBusqueda::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), TolvanColorsX::colors(this).superficie);
}

// Runs at every show, not just the first, so reopening the bar puts the cursor in the field again.
void BarraDeBusqueda::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    campo_->setFocus(Qt::OtherFocusReason);
}

void BarraDeBusqueda::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) aplicarColores();
}

// The style sheets go on the field and the counter, not on the bar: one set on the bar would send
// it a StyleChange, and changeEvent would call this method again.
void BarraDeBusqueda::aplicarColores() {
    const TolvanColors c = TolvanColorsX::colors(this);
    campo_->setStyleSheet(
        QStringLiteral("QLineEdit{background:%1;color:%2;border:1px solid %3;border-radius:8px;padding:0 8px;}"
                       "QLineEdit:focus{border-color:%4;}")
            .arg(c.fondo.name(), c.texto.name(), c.divisor.name(), c.acento.name()));
    // The icon changes in place: removing the action would delete its button in the middle of
    // the theme change, which Qt walks with every widget listed beforehand.
    if (!lupa_) {
        lupa_ = campo_->addAction(icono("search", c.textoSecundario), QLineEdit::LeadingPosition);
    } else {
        lupa_->setIcon(icono("search", c.textoSecundario));
    }
    contador_->setStyleSheet(QStringLiteral("color:%1;").arg(c.textoSecundario.name()));
    anterior_->setIcon(icono("keyboard_arrow_up", c.texto));
    siguiente_->setIcon(icono("keyboard_arrow_down", c.texto));
    cerrar_->setIcon(icono("close", c.texto));
}

}  // namespace tolvan
