#include "features/workspace/presentation/widgets/composer/sugerencias_de_mencion.h"

#include "core/net/api_config.h"
#include "core/ui/controles/user_avatar.h"
#include "core/ui/emoji/etiqueta_con_emojis.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/composer/iconos_del_compositor.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tolvan {

namespace {

// Rows must keep exactly this height: mostrar() multiplies it to size the card and verResaltada()
// to find a row's position without asking the layout.
constexpr int kAltoDeFila = 48;

// One entry: the badge or avatar, the title and, for "todos", its line; the highlighted
// one on the accent at 14 %.
class FilaDeMencion : public QWidget {
public:
    // The index and the highlight are fixed for the row's life; moving the highlight means
    // building new rows.
    FilaDeMencion(int fila, bool resaltada, SugerenciasDeMencion* lista, QWidget* parent)
        : QWidget(parent), fila_(fila), resaltada_(resaltada), lista_(lista) {
        setFixedHeight(kAltoDeFila);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!resaltada_) return;
        QColor fondo = TolvanColorsX::colors(this).acento;
        fondo.setAlphaF(0.14);
        QPainter p(this);
        p.fillRect(rect(), fondo);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The row has no signal of its own and emits the list's. Checking the position lets the
        // user back out by dragging off the row before releasing.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) Q_EMIT lista_->elegida(fila_);
    }

private:
    int fila_;
    bool resaltada_;
    SugerenciasDeMencion* lista_;
};

// The "todos" badge: a group icon in an accent-tinted circle.
class InsigniaDeGrupo : public QWidget {
public:
    explicit InsigniaDeGrupo(QWidget* parent) : QWidget(parent) {
        setFixedSize(32, 32);
        // Lets the click fall through to the row, which is the widget that handles it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const TolvanColors c = TolvanColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fondo = c.acento;
        fondo.setAlphaF(0.18);
        p.setPen(Qt::NoPen);
        p.setBrush(fondo);
        p.drawEllipse(rect());
        // An 18 px icon in the 32 px circle leaves 7 px on each side.
        pintarIconoDelCompositor(p, IconoDelCompositor::grupo, QRectF(7, 7, 18, 18), c.acento);
    }
};

// Builds a row's label, transparent to the mouse so that a click on the text still reaches the
// row. The weight arrives as a plain int and is cast to QFont::Weight.
QLabel* texto(const QString& t, int pixeles, int peso, QWidget* parent) {
    auto* l = new EtiquetaConEmojis(t, parent);
    QFont f = l->font();
    f.setPixelSize(pixeles);
    f.setWeight(static_cast<QFont::Weight>(peso));
    l->setFont(f);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

}  // namespace

SugerenciasDeMencion::SugerenciasDeMencion(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("sugerencias-de-mencion"));
    setAccessibleName(QStringLiteral("Menciones"));
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 6, 0, 6);
    area_ = new QScrollArea(this);
    area_->setFrameShape(QFrame::NoFrame);
    area_->setWidgetResizable(true);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area_->viewport()->setAutoFillBackground(false);
    // The rows lie on the card this widget paints.
    area_->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; border: none; }"));
    // The scroll area takes ownership of this widget, and the rows become its children, so they
    // scroll together inside the fixed card.
    contenido_ = new QWidget(area_);
    contenido_->setAutoFillBackground(false);
    filas_ = new QVBoxLayout(contenido_);
    filas_->setContentsMargins(0, 0, 0, 0);
    filas_->setSpacing(0);
    area_->setWidget(contenido_);
    raiz->addWidget(area_);
    auto* sombra = new QGraphicsDropShadowEffect(this);
    sombra->setBlurRadius(18);
    sombra->setOffset(0, 3);
    sombra->setColor(QColor(0, 0, 0, 70));
    setGraphicsEffect(sombra);
    // Without an explicit hide, a child widget would appear along with its parent; mostrar()
    // decides when it is seen.
    hide();
}

void SugerenciasDeMencion::mostrar(const EstadoDeSugerencias& estado) {
    // takeAt() hands the item over, and deleting a layout item does not delete its widget, so both
    // are deleted here. Pointers to earlier rows, such as one from filaResaltada(), are invalid
    // after this.
    while (QLayoutItem* item = filas_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // A state that is not to be shown counts as empty, whatever entries it carries, so no rows are
    // built and the card hides below.
    cantidad_ = estado.mostrar ? estado.cantidad() : 0;
    resaltada_ = estado.resaltada;
    const TolvanColors c = TolvanColorsX::colors(this);
    for (int i = 0; i < cantidad_; ++i) {
        auto* fila = new FilaDeMencion(i, i == resaltada_, this, contenido_);
        auto* h = new QHBoxLayout(fila);
        h->setContentsMargins(12, 0, 12, 0);
        h->setSpacing(12);
        if (estado.todos && i == 0) {
            fila->setObjectName(QStringLiteral("mencion-todos"));
            fila->setAccessibleName(QStringLiteral("@todos"));
            h->addWidget(new InsigniaDeGrupo(fila));
            auto* v = new QVBoxLayout;
            v->setSpacing(0);
            auto* titulo = texto(QStringLiteral("@todos"), 14, QFont::DemiBold, fila);
            titulo->setStyleSheet(QStringLiteral("color: %1").arg(c.texto.name()));
            auto* linea = texto(QStringLiteral("Avisar a todo el grupo"), 12, QFont::Normal, fila);
            linea->setStyleSheet(QStringLiteral("color: %1").arg(c.textoSecundario.name()));
            v->addWidget(titulo);
            v->addWidget(linea);
            h->addLayout(v, 1);
        } else {
            const Member& m = estado.sugerencias[static_cast<size_t>(i - (estado.todos ? 1 : 0))];
            fila->setObjectName(QStringLiteral("mencion-") + m.id);
            fila->setAccessibleName(m.name);
            DatosDeAvatar datos;
            datos.radius = 16;
            datos.imageUrl = ApiConfig::mediaUrl(m.avatarUrl);
            auto* avatar = UserAvatar::fromName(m.name, datos, fila);
            avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
            h->addWidget(avatar);
            auto* nombre = texto(QString(), 14, QFont::Normal, fila);
            nombre->setStyleSheet(QStringLiteral("color: %1").arg(c.texto.name()));
            nombre->setMinimumWidth(40);
            // Ignored makes the layout disregard the name's own width, so a long name cannot widen
            // the row; the tooltip carries it in full.
            nombre->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            nombre->setText(m.name);
            nombre->setToolTip(m.name);
            h->addWidget(nombre, 1);
        }
        filas_->addWidget(fila);
    }
    // The 12 is the layout's 6 px margin above and below. Three rows give 144 px and a card of
    // 156; five would need 240, so the area stops at 196 and the card at 208, and the rest
    // scrolls.
    const int alto = std::min(kAltoMaximo - 12, cantidad_ * kAltoDeFila);
    area_->setFixedHeight(alto);
    setFixedHeight(alto + 12);
    setVisible(cantidad_ > 0);
}

QWidget* SugerenciasDeMencion::filaResaltada() const {
    // itemAt() returns null for an index outside the layout, so an empty list gives nullptr.
    QLayoutItem* item = filas_->itemAt(resaltada_);
    return item ? item->widget() : nullptr;
}

void SugerenciasDeMencion::verResaltada(int salto) {
    // Rows just added are otherwise laid out only when the event loop gets to them; sizing the
    // content now brings the scroll range up to date before it is used.
    contenido_->adjustSize();
    QScrollBar* barra = area_->verticalScrollBar();
    if (salto > 0) barra->setValue(barra->maximum());
    if (salto < 0) barra->setValue(0);
    // Aims at the row's middle with half a row of margin, which covers it whole: row 5 is centred
    // at 264 and spans 240 to 288.
    area_->ensureVisible(0, resaltada_ * kAltoDeFila + kAltoDeFila / 2, 0, kAltoDeFila / 2);
}

void SugerenciasDeMencion::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c.divisor, 1));
    p.setBrush(c.superficieAlta);
    // The half-pixel inset centres the 1 px outline on whole pixels and keeps it inside the
    // widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

}  // namespace tolvan
