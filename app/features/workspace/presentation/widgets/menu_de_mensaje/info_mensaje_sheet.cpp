/*
 * Shows a message's preview and, below it, its recipients grouped into sections by the state of
 * their receipts. The sheet requests the receipts when it is built, on a retry and on matching
 * receipt signals, and a counter discards answers overtaken by a newer request. After each change
 * of state reconstruir empties the column and builds it again from acuses_, error_ and cargando_,
 * in that order of priority. The free functions build the single pieces, and abrirInfoDeMensaje
 * places the sheet in a CapaModal whose form depends on the window's width.
 */
#include "features/workspace/presentation/widgets/menu_de_mensaje/info_mensaje_sheet.h"

#include "core/log.h"
#include "core/net/api_config.h"
#include "core/ui/controles/user_avatar.h"
#include "core/ui/deferred/indicador_de_carga.h"
#include "core/ui/emoji/texto_con_emojis.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/widgets/contenido/hoja_de_detalle.h"
#include "features/workspace/presentation/widgets/contenido/pintura_de_contenido.h"
#include "features/workspace/presentation/widgets/contenido/piezas_de_detalle.h"
#include "features/workspace/presentation/widgets/menu_de_mensaje/iconos_de_info_mensaje.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// The controller's header needs the full JSON type.

#include <algorithm>
#include <exception>

namespace tolvan {
namespace {

// Used both as the title bar's fixed height and in the constructor's sum for the scroll area, so
// the two stay in agreement.
constexpr int kAltoDeTitulo = 52;
constexpr int kArribaDelDialogo = 8;
// Dynamic property that seccionDeInfo sets and encabezadoAccesible reads. It tells a section
// header apart from the many other plain widgets.
const char* const kEsEncabezado = "tolvanEncabezadoDeInfo";

// Section headers are announced as headings.
QAccessibleInterface* encabezadoAccesible(const QString& clase, QObject* objeto) {
    // Qt tries the factories with the class names of an object, base classes included, so
    // "QWidget" comes up for nearly every widget. Returning nullptr passes the object on, and
    // widgets without the property keep their usual interface.
    if (clase != QLatin1String("QWidget") || !objeto || !objeto->property(kEsEncabezado).toBool()) return nullptr;
    // The cast holds because the class name matched above shows that the object is a QWidget.
    auto* w = static_cast<QWidget*>(objeto);
    return new QAccessibleWidget(w, QAccessible::Heading, w->accessibleName());
}

void instalarEncabezadosAccesibles() {
    // A static local is initialised once per process, so opening further sheets does not repeat
    // the installation.
    static const bool instalado = [] {
        QAccessible::installFactory(&encabezadoAccesible);
        return true;
    }();
    Q_UNUSED(instalado);
}

QLabel* iconoEnEtiqueta(IconoDeInfoMensaje icono, const QColor& color, int lado, QWidget* padre) {
    auto* l = new QLabel(padre);
    l->setFixedSize(lado, lado);
    l->setPixmap(iconoDeInfoMensaje(icono, color, lado).pixmap(lado, lado));
    return l;
}

// One line of text in a colour that gives up width and ends in an ellipsis.
class LineaDeInfo : public QWidget {
public:
    // The full text goes into the accessible name, so a screen reader gets all of it even when the
    // painted line is cut.
    LineaDeInfo(const QString& texto, double px, int peso, const QColor& color, QWidget* padre)
        : QWidget(padre), texto_(texto), color_(color) {
        setFont(fuenteDe(font(), px, peso));
        setAccessibleName(texto);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(texto_), fontMetrics().height()}; }
    // A minimum width of 0 lets a layout squeeze the line below its natural width; with the text's
    // width here, a long name would push its neighbours out.
    QSize minimumSizeHint() const override { return {0, fontMetrics().height()}; }
    const QString& texto() const { return texto_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(color_);
        p.setFont(font());
        // The cut is worked out at each paint from the current width, so a resize needs no stored
        // state.
        pintarConEmojis(p, rect(), Qt::AlignLeft | Qt::AlignVCenter, recortarConEmojis(texto_, font(), width()));
    }

private:
    QString texto_;
    QColor color_;
};

// The preview's summary: up to four lines, the last one cut with an ellipsis.
class ResumenDeInfo : public QWidget {
public:
    ResumenDeInfo(const QString& texto, const QColor& color, QWidget* padre)
        : QWidget(padre), texto_(texto), color_(color) {
        setFont(fuenteDe(font(), 14));
        setAccessibleName(texto);
        QSizePolicy politica(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // Marks the height as dependent on the width, in step with hasHeightForWidth, so layouts
        // ask heightForWidth for the real height.
        politica.setHeightForWidth(true);
        setSizePolicy(politica);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int ancho) const override {
        // Font, text and the limit of 4 lines must match those in paintEvent, or the reserved
        // height would not fit what is drawn.
        return static_cast<int>(TextoDeContenido::de(texto_, font(), ancho, 4).tamano.height());
    }
    // The 200 is only a nominal width to derive a hint from; the layout later asks again with the
    // width it really gives.
    QSize sizeHint() const override { return {200, heightForWidth(200)}; }
    QSize minimumSizeHint() const override { return {40, fontMetrics().height()}; }
    const QString& texto() const { return texto_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        TextoDeContenido::de(texto_, font(), width(), 4).pintar(p, QPointF(0, 0), color_);
    }

private:
    QString texto_;
    QColor color_;
};

// `_VistaPrevia`: the message's type icon and summary, and when it was sent.
QWidget* vistaPreviaDeInfo(const MensajeParaInfo& m, std::optional<int64_t> enviado, const TolvanColors& c,
                           QWidget* padre) {
    auto* caja = new TarjetaDeDetalle(c.superficieAlta, c.divisor, 12, padre);
    caja->setObjectName(QStringLiteral("info-vista-previa"));
    auto* fila = new QHBoxLayout;
    fila->setSpacing(8);
    const std::optional<TipoDeIconoDeMensaje> tipo = _iconoDelMensaje(m);
    if (tipo) {
        // Indexed with the numeric value of TipoDeIconoDeMensaje, so the order here must follow
        // that enum: 0 gives imagen and 4 gives documento. A new enumerator there needs an entry
        // here.
        static const IconoDeInfoMensaje kIconos[] = {IconoDeInfoMensaje::imagen, IconoDeInfoMensaje::microfono,
                                                     IconoDeInfoMensaje::video, IconoDeInfoMensaje::carita,
                                                     IconoDeInfoMensaje::documento};
        auto* icono = iconoEnEtiqueta(kIconos[static_cast<int>(*tipo)], c.textoSecundario, 18, caja);
        icono->setObjectName(QStringLiteral("info-vista-previa-icono"));
        fila->addWidget(icono, 0, Qt::AlignTop);
    }
    const QString resumen = _resumenDelMensaje(m);
    // A message with an empty summary still shows a word, which also keeps the accessible name
    // from being empty.
    auto* texto = new ResumenDeInfo(resumen.isEmpty() ? QStringLiteral("Mensaje") : resumen, c.texto, caja);
    texto->setObjectName(QStringLiteral("info-vista-previa-texto"));
    fila->addWidget(texto, 1);
    caja->columna()->addLayout(fila);
    const QString hora = horaDeAcuse(enviado);
    // Without a time both the line and the gap above it are left out.
    if (!hora.isEmpty()) {
        caja->columna()->addSpacing(6);
        auto* l = etiquetaDeDetalle(QStringLiteral("Enviado: ") + hora, 12.5, 400, c.textoSecundario, caja);
        l->setObjectName(QStringLiteral("info-enviado"));
        caja->columna()->addWidget(l);
    }
    return caja;
}

// `_FilaDePersona`: the face, the name with what to know about the person, and the time.
QWidget* filaDePersonaDeInfo(const PersonaDeInfo& p, const TolvanColors& c, QWidget* padre) {
    auto* fila = new QWidget(padre);
    // The user id in the object name lets one person's row be found among the others.
    fila->setObjectName(QStringLiteral("info-persona-") + p.userId);
    fila->setAccessibleName(p.nombre);
    fila->setMinimumHeight(48);
    auto* h = new QHBoxLayout(fila);
    h->setContentsMargins(0, 4, 0, 4);
    h->setSpacing(12);
    DatosDeAvatar datos;
    datos.radius = 16;
    datos.imageUrl = ApiConfig::mediaUrl(p.avatarUrl);
    h->addWidget(UserAvatar::fromName(p.nombre, datos, fila));
    auto* textos = new QVBoxLayout;
    textos->setSpacing(2);
    // Together with the stretch after the texts, this centres one or two lines vertically against
    // the avatar.
    textos->addStretch(1);
    auto* nombre = new LineaDeInfo(p.nombre, 14, 400, c.texto, fila);
    nombre->setObjectName(QStringLiteral("info-persona-nombre"));
    textos->addWidget(nombre);
    if (!p.detalle.isEmpty()) {
        auto* detalle = new LineaDeInfo(p.detalle, 12.5, 400, c.textoSecundario, fila);
        detalle->setObjectName(QStringLiteral("info-persona-detalle"));
        textos->addWidget(detalle);
    }
    textos->addStretch(1);
    // The texts take the width left by avatar and time. As LineaDeInfo can shrink to nothing, a
    // long name is cut and the time keeps its place.
    h->addLayout(textos, 1);
    if (!p.hora.isEmpty()) {
        auto* hora = etiquetaDeDetalle(p.hora, 12.5, 400, c.textoSecundario, fila);
        hora->setObjectName(QStringLiteral("info-persona-hora"));
        h->addWidget(hora);
    }
    return fila;
}

// `_Seccion`: the header (icon, title, how many), the people or the empty text, the note.
QWidget* seccionDeInfo(const SeccionDeInfo& s, const TolvanColors& c, QWidget* padre) {
    auto* caja = new QWidget(padre);
    caja->setObjectName(s.clave);
    auto* v = new QVBoxLayout(caja);
    v->setContentsMargins(0, 0, 0, 16);
    v->setSpacing(0);
    auto* cabecera = new QWidget(caja);
    cabecera->setObjectName(s.clave + QStringLiteral("-titulo"));
    // Makes encabezadoAccesible report this widget as a heading. What is announced is the name set
    // next: title and count, so three people end it in ", 3".
    cabecera->setProperty(kEsEncabezado, true);
    cabecera->setAccessibleName(QStringLiteral("%1, %2").arg(s.titulo).arg(s.personas.size()));
    auto* h = new QHBoxLayout(cabecera);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    // The defaults serve any type not named below. A read section keeps the double mark and
    // changes only its colour, while pendiente and sinDatos change only the icon.
    IconoDeInfoMensaje icono = IconoDeInfoMensaje::dobleMarca;
    QColor color = c.textoSecundario;
    if (s.tipo == TipoDeSeccion::leido) color = c.legible(c.azul);
    if (s.tipo == TipoDeSeccion::pendiente) icono = IconoDeInfoMensaje::reloj;
    if (s.tipo == TipoDeSeccion::sinDatos) icono = IconoDeInfoMensaje::ayuda;
    h->addWidget(iconoEnEtiqueta(icono, color, 18, cabecera));
    h->addWidget(etiquetaDeDetalle(s.titulo, 14, 600, c.texto, cabecera));
    auto* cuantos = etiquetaDeDetalle(QString::number(s.personas.size()), 14, 600, c.textoSecundario, cabecera);
    cuantos->setObjectName(s.clave + QStringLiteral("-cuantos"));
    h->addWidget(cuantos);
    h->addStretch(1);
    v->addWidget(cabecera);
    v->addSpacing(4);
    for (const PersonaDeInfo& p : s.personas) v->addWidget(filaDePersonaDeInfo(p, c, caja));
    // The header with its count of 0 stays for an empty section, and a sentence takes the place of
    // the rows.
    if (s.personas.empty()) {
        v->addSpacing(8);
        auto* vacio = etiquetaDeDetalle(s.textoVacio, 12.5, 400, c.textoSecundario, caja);
        vacio->setObjectName(s.clave + QStringLiteral("-vacio"));
        vacio->setWordWrap(true);
        v->addWidget(vacio);
        v->addSpacing(8);
    }
    // The note does not depend on the list: it can follow people as well as the empty text.
    if (!s.nota.isEmpty()) {
        auto* nota = etiquetaDeDetalle(s.nota, 12.5, 400, c.textoSecundario, caja);
        nota->setObjectName(s.clave + QStringLiteral("-nota"));
        nota->setWordWrap(true);
        v->addWidget(nota);
    }
    return caja;
}

// `_Cargando`: the spinner, centred with room above and below.
QWidget* cargandoDeInfo(const TolvanColors& c, QWidget* padre) {
    auto* caja = new QWidget(padre);
    auto* v = new QVBoxLayout(caja);
    v->setContentsMargins(0, 24, 0, 24);
    auto* giro = new IndicadorDeCarga(caja, Clock::system(), 28);
    giro->setObjectName(QStringLiteral("info-cargando"));
    // The spinner shows no words, so this name is what a screen reader has to announce.
    giro->setAccessibleName(QStringLiteral("Cargando la info del mensaje"));
    giro->setColor(c.acento);
    v->addWidget(giro, 0, Qt::AlignHCenter);
    return caja;
}

}  // namespace

InfoMensajeSheet::InfoMensajeSheet(WorkspaceController& controller, QString chatId, MensajeParaInfo message,
                                   double altoMaximo, bool comoDialogo, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      chatId_(std::move(chatId)),
      message_(std::move(message)),
      comoDialogo_(comoDialogo) {
    // Done before any section header exists, because Qt keeps the interface it first creates for
    // an object and would not ask the factory again.
    instalarEncabezadosAccesibles();
    setObjectName(QStringLiteral("info-mensaje"));
    const TolvanColors c = TolvanColorsX::colors(parent ? parent : this);
    auto* v = new QVBoxLayout(this);
    // The dialog's border is drawn here, inside the card.
    v->setContentsMargins(comoDialogo ? 1 : 0, comoDialogo ? kArribaDelDialogo : 0, comoDialogo ? 1 : 0,
                          comoDialogo ? 1 : 0);
    v->setSpacing(0);

    // The title bar sits outside the scroll area, so the close button stays in reach however long
    // the lists are.
    auto* titulo = new QWidget(this);
    titulo->setFixedHeight(kAltoDeTitulo);
    auto* h = new QHBoxLayout(titulo);
    h->setContentsMargins(16, 0, 6, 0);
    h->setSpacing(10);
    h->addWidget(iconoEnEtiqueta(IconoDeInfoMensaje::info, c.legible(c.acento), 22, titulo));
    auto* texto = new LineaDeInfo(QStringLiteral("Info del mensaje"), 17, 700, c.texto, titulo);
    texto->setObjectName(QStringLiteral("info-titulo"));
    h->addWidget(texto, 1);
    auto* cerrar = new QToolButton(titulo);
    cerrar->setObjectName(QStringLiteral("info-cerrar"));
    cerrar->setAccessibleName(QStringLiteral("Cerrar"));
    cerrar->setToolTip(QStringLiteral("Cerrar"));
    cerrar->setAutoRaise(true);
    cerrar->setCursor(Qt::PointingHandCursor);
    cerrar->setFixedSize(44, 44);
    cerrar->setIconSize(QSize(22, 22));
    cerrar->setIcon(iconoDeInfoMensaje(IconoDeInfoMensaje::cerrar, c.textoSecundario, 22));
    connect(cerrar, &QToolButton::clicked, this, [this] {
        // Does nothing when the sheet is not inside a layer.
        if (CapaModal* capa = CapaModal::de(this)) capa->cerrar();
    });
    h->addWidget(cerrar);
    v->addWidget(titulo);

    auto* contenido = new QWidget;
    // Has to be set before the _cargar call at the end: that coroutine runs at once up to its
    // first wait and already rebuilds this column.
    columna_ = new QVBoxLayout(contenido);
    columna_->setContentsMargins(16, 4, 16, 8);
    columna_->setSpacing(0);
    // What the title and the margins set above leave over. With altoMaximo 600 a dialog gets 600 -
    // 52 - 8 - 1 = 539 and a bottom sheet 548; with 100 a dialog would get 39, so the floor of 80
    // applies.
    const double resto = altoMaximo - kAltoDeTitulo - v->contentsMargins().top() - v->contentsMargins().bottom();
    auto* area = new AreaConTope(contenido, std::max(80.0, resto), this);
    area->setObjectName(QStringLiteral("info-desplazable"));
    v->addWidget(area);

    // With the sheet as receiver, Qt drops the connection when the sheet is destroyed.
    connect(&controller_, &WorkspaceController::ultimoAcuse, this, &InfoMensajeSheet::_alLlegarUnAcuse);
    // The first load shows the spinner at once (or the error, without a server).
    auto carga = _cargar();
    Q_UNUSED(carga);
}

QCoro::Task<void> InfoMensajeSheet::_cargar(bool enSilencio) {
    // Each call takes a new number and compares it after the wait. If load 1 is pending when an
    // event starts load 2, answer 1 finds contador_ at 2 and is dropped, whichever arrives first.
    const int n = ++contador_;
    // A silent load with no receipts yet acts like a normal one, since there is nothing on screen
    // to keep; it also replaces an earlier error with the spinner.
    if (!enSilencio || !acuses_) {
        cargando_ = true;
        error_ = false;
        reconstruir();
    }
    // The sheet can be closed and destroyed during the wait, so after it the members are reached
    // through this pointer and not through this.
    QPointer<InfoMensajeSheet> yo(this);
    try {
        // Inside the try so that an exception thrown by the call itself is handled like one that
        // arrives through the wait.
        auto pedido = pedirAcuses(controller_, chatId_, message_.id);
        AcusesDeMensaje respuesta = co_await pedido;
        // Leaves without touching anything: either the sheet is gone or a newer load now owns the
        // flags and the column.
        if (!yo || yo->contador_ != n) co_return;
        yo->acuses_ = std::move(respuesta);
        yo->cargando_ = false;
        yo->error_ = false;
        yo->reconstruir();
    } catch (const std::exception& e) {
        // Logged before the check below, so the failure of an overtaken load or of a closed sheet
        // is recorded too. It uses no member, which is what allows it here.
        logLine("chat", QStringLiteral("no se pudo cargar la info del mensaje: ") + QString::fromUtf8(e.what()));
        if (!yo || yo->contador_ != n) co_return;
        yo->cargando_ = false;
        // Receipts already on screen stay, without a sign of the failed reload.
        if (!yo->acuses_) yo->error_ = true;
        yo->reconstruir();
    }
}

void InfoMensajeSheet::_alLlegarUnAcuse(const QString& chatId, const QStringList& messageIds) {
    // The signal belongs to the controller and can concern other chats, so the chat is compared
    // first and then the message.
    if (chatId != chatId_) return;
    // An event that names no message does not filter.
    if (!messageIds.isEmpty() && !messageIds.contains(message_.id)) return;
    // Silent, so the lists stay visible until the new answer replaces them. The coroutine goes on
    // without its task handle.
    auto carga = _cargar(true);
    Q_UNUSED(carga);
}

void InfoMensajeSheet::reconstruir() {
    vaciarColumna(columna_);
    QWidget* contenido = columna_->parentWidget();
    // Colours are read again at each rebuild, so the column takes the theme in force at that
    // moment.
    const TolvanColors c = TolvanColorsX::colors(this);
    // Before the first answer there are no receipts to consult and nullptr is passed; the preview
    // is rebuilt with them once they arrive, so its time can change then.
    columna_->addWidget(
        vistaPreviaDeInfo(message_, horaDeEnvio(message_, acuses_ ? &*acuses_ : nullptr), c, contenido));
    columna_->addSpacing(16);
    // Receipts win over both flags, so a reload, even one that is not silent, does not hide lists
    // already loaded.
    if (acuses_) {
        columna_->addWidget(vistaDeSecciones(contenido));
        return;
    }
    if (error_) {
        auto* caja = new QWidget(contenido);
        caja->setObjectName(QStringLiteral("info-error"));
        auto* v = new QVBoxLayout(caja);
        v->setContentsMargins(0, 16, 0, 16);
        v->setSpacing(12);
        v->addWidget(iconoEnEtiqueta(IconoDeInfoMensaje::nubeTachada, c.textoSecundario, 28, caja), 0,
                     Qt::AlignHCenter);
        auto* texto = etiquetaDeDetalle(QStringLiteral("No se pudo cargar la info del mensaje. Revisá la conexión."),
                                        14, 400, c.textoSecundario, caja);
        texto->setObjectName(QStringLiteral("info-error-texto"));
        texto->setAlignment(Qt::AlignCenter);
        texto->setWordWrap(true);
        v->addWidget(texto);
        auto* reintentar = new QPushButton(QStringLiteral("Reintentar"), caja);
        reintentar->setObjectName(QStringLiteral("info-reintentar"));
        reintentar->setAccessibleName(QStringLiteral("Reintentar"));
        reintentar->setProperty("estilo", QStringLiteral("relleno"));
        reintentar->setMinimumHeight(44);
        reintentar->setIconSize(QSize(18, 18));
        reintentar->setIcon(iconoDeInfoMensaje(IconoDeInfoMensaje::refrescar, c.sobreAcento, 18));
        reintentar->setCursor(Qt::PointingHandCursor);
        // A normal load, not a silent one: it clears the error and shows the spinner while
        // waiting.
        connect(reintentar, &QPushButton::clicked, this, [this] {
            auto carga = _cargar();
            Q_UNUSED(carga);
        });
        v->addWidget(reintentar, 0, Qt::AlignHCenter);
        columna_->addWidget(caja);
        return;
    }
    // _cargar clears cargando_ only together with setting acuses_ or, when there are none, error_,
    // so the column does not end up with the preview alone.
    if (cargando_) columna_->addWidget(cargandoDeInfo(c, contenido));
}

// Requires acuses_ to hold a value, as it is dereferenced without a test; reconstruir calls it
// only in that case.
QWidget* InfoMensajeSheet::vistaDeSecciones(QWidget* padre) const {
    const TolvanColors c = TolvanColorsX::colors(this);
    const std::vector<SeccionDeInfo> secciones = _secciones(*acuses_);
    // No sections at all means one sentence instead of a row of empty headers.
    if (secciones.empty()) {
        auto* solo = etiquetaDeDetalle(textoSinDestinatarios(), 14, 400, c.textoSecundario, padre);
        solo->setObjectName(QStringLiteral("info-sin-destinatarios"));
        solo->setWordWrap(true);
        return solo;
    }
    auto* caja = new QWidget(padre);
    auto* v = new QVBoxLayout(caja);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    for (const SeccionDeInfo& s : secciones) v->addWidget(seccionDeInfo(s, c, caja));
    return caja;
}

void InfoMensajeSheet::paintEvent(QPaintEvent*) {
    // Only the dialog form draws a border.
    if (!comoDialogo_) return;
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c.divisor, 1));
    p.setBrush(Qt::NoBrush);
    // A pen 1 wide is centred on its path, so the inset of 0.5 makes the stroke fill the outermost
    // pixel: in a width of 400 the left edge runs along 0.5 and covers 0 to 1. The radius of 16
    // equals the one given to the layer in abrirInfoDeMensaje, and the 1 pixel margins keep
    // children off the line.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

CapaModal* abrirInfoDeMensaje(QWidget* context, WorkspaceController& controller, const QString& chatId,
                              const MensajeParaInfo& message) {
    const QWidget* ventana = context->window();
    // The width of the whole window decides, not that of context, which may be a small widget
    // inside it.
    const bool dialogo = AppBreakpoints::isDesktop(ventana->width());
    CapaModal::Opciones o;
    o.forma = dialogo ? CapaModal::Forma::dialogo : CapaModal::Forma::hoja;
    o.ancho = HojaDeDetalle::kAnchoDeDialogo;
    o.radio = 16;
    // The handle and the full height go with the bottom sheet only.
    o.asa = !dialogo;
    o.altoCompleto = !dialogo;
    o.clave = QStringLiteral("hoja-info-mensaje");
    o.fondo = TolvanColorsX::colors(context).superficie;
    // Taken once, on opening; the sheet keeps this limit for as long as it is shown.
    const double alto = HojaDeDetalle::altoMaximo(ventana->size());
    QPointer<WorkspaceController> c(&controller);
    return CapaModal::abrir(context, o, [c, chatId, message, alto, dialogo](QWidget* tarjeta) -> QWidget* {
        // The builder holds a QPointer, so a controller destroyed before it runs gives no content.
        // Once built, the sheet keeps a plain reference, so the controller has to outlive it.
        if (!c) return nullptr;
        return new InfoMensajeSheet(*c, chatId, message, alto, dialogo, tarjeta);
    });
}

namespace {

QCoro::Task<void> esperarInfoDeMensaje(QPointer<CapaModal> capa) {
    // With no layer there is nothing to wait for and the task completes at once.
    if (!capa) co_return;
    auto resultado = capa->resultado();
    // The result's value is ignored; only the moment of closing matters.
    co_await resultado;
}

}  // namespace

QCoro::Task<void> mostrarInfoDeMensaje(QWidget* context, WorkspaceController& controller, MensajeParaInfo message) {
    // This function is not a coroutine itself: the layer opens and the active chat is read during
    // the call, so a later change of chat does not affect the sheet. Only the guarded pointer to
    // the layer goes into the waiting coroutine, not the references received here.
    QPointer<CapaModal> capa = abrirInfoDeMensaje(context, controller, controller.activeChatId(), message);
    return esperarInfoDeMensaje(capa);
}

}  // namespace tolvan
