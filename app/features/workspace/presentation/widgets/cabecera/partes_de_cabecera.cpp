/*
 * Builds the clickable title area and keeps it current along two paths. A full snapshot passed to
 * mostrar replaces everything, while a presence or typing notice reads a new snapshot from the
 * controller and refreshes just the avatar and the subtitle. Both paths end in recortar, which
 * cuts the stored full texts to the labels' widths and runs again on every resize. The chat id
 * stored by mostrar decides which notices still apply. A separate function copies a chat's link.
 */
#include "features/workspace/presentation/widgets/cabecera/partes_de_cabecera.h"

#include "core/net/api_config.h"
#include "core/ui/controles/avatar_de_grupo.h"
#include "core/ui/controles/user_avatar.h"
#include "core/ui/emoji/etiqueta_con_emojis.h"
#include "core/ui/emoji/texto_con_emojis.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/escucha_fina.h"
#include "features/workspace/presentation/widgets/info/piezas_de_info.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace tolvan {
namespace {

DatosDeAvatar datosDeAvatar(const DatosDeCabecera& d, double radio) {
    DatosDeAvatar a;
    a.imageUrl = d.fotoUrl;
    a.inicial = UserAvatar::inicialDe(d.nombre);
    a.radius = radio;
    a.statusColor = d.anillo;
    return a;
}

}  // namespace

TituloDeCabecera::TituloDeCabecera(WorkspaceController& controller, double radio, bool conEscribiendo, QWidget* parent)
    : QWidget(parent), controller_(controller), radio_(radio), conEscribiendo_(conEscribiendo) {
    setObjectName(QStringLiteral("chat-header-titulo"));
    setCursor(Qt::PointingHandCursor);
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(conEscribiendo ? 12 : 10);
    DatosDeAvatar vacio;
    vacio.radius = radio;
    // Both avatars are created once and later swapped by visibility, so going from a direct chat
    // to a group creates no widgets.
    avatar_ = new UserAvatar(vacio, this);
    fila->addWidget(avatar_);
    avatarDeGrupo_ = new AvatarDeGrupo(AvatarDeGrupo::Datos{radio, std::nullopt, std::nullopt, QString()}, this);
    avatarDeGrupo_->hide();
    fila->addWidget(avatarDeGrupo_);
    auto* textos = new QVBoxLayout;
    textos->setSpacing(0);
    nombre_ = new EtiquetaConEmojis(this);
    nombre_->setObjectName(QStringLiteral("chat.titulo"));
    QFont f = nombre_->font();
    f.setPixelSize(17);
    f.setBold(true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, -0.2);
    nombre_->setFont(f);
    subtitulo_ = new EtiquetaConEmojis(this);
    subtitulo_->setObjectName(QStringLiteral("chat-header-subtitulo"));
    QFont s = subtitulo_->font();
    s.setPixelSize(12);
    subtitulo_->setFont(s);
    for (QLabel* l : {nombre_, subtitulo_}) {
        // A name such as "<b>Ana</b>" is shown literally instead of being read as markup.
        l->setTextFormat(Qt::PlainText);
        l->setMinimumWidth(40);
        // Ignored keeps the text's own width out of the layout: a long name can't widen the
        // header, and cutting the text doesn't change the width it was cut to.
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        textos->addWidget(l);
    }
    fila->addLayout(textos, 1);
    // Presence (and typing) rebuild only the subtitle and the ring.
    escucha_ = new EscuchaFina([this] { alAvisoFino(); }, this);
    // The functions read the members when called, not a copy taken here, so they follow the chat
    // last given to mostrar.
    std::vector<EscuchaFina::Canal> canales{{&controller_.avisoDePresencia, [this] { return presenciaDe_; }}};
    if (conEscribiendo_)
        canales.push_back({&controller_.avisoDeEscritura, [this] { return std::optional<QString>(chatId_); }});
    escucha_->ponerCanales(std::move(canales));
}

void TituloDeCabecera::mostrar(const DatosDeCabecera& datos) {
    chatId_ = datos.id;
    presenciaDe_ = datos.persona;
    // Must be set before ponerSubtitulo, whose closing recortar writes both labels; the name label
    // gets its text nowhere else.
    nombreCompleto_ = datos.nombre;
    nombre_->setToolTip(datos.nombre);
    setAccessibleName(datos.nombre);
    ponerAvatar(datos);
    ponerSubtitulo(datos);
}

void TituloDeCabecera::ponerAvatar(const DatosDeCabecera& datos) {
    if (datos.esGrupo) {
        avatarDeGrupo_->setDatos(AvatarDeGrupo::Datos{radio_, datos.fotoUrl, datos.colorDeEquipo, datos.nombre});
    } else {
        avatar_->setDatos(datosDeAvatar(datos, radio_));
    }
    avatar_->setVisible(!datos.esGrupo);
    avatarDeGrupo_->setVisible(datos.esGrupo);
}

void TituloDeCabecera::ponerSubtitulo(const DatosDeCabecera& datos) {
    // Without conEscribiendo_ a typing label in the snapshot is ignored and the plain subtitle
    // stays.
    const SubtituloVivo s = conEscribiendo_ ? subtituloVivo(datos) : SubtituloVivo{datos.subtitulo, false};
    const TolvanColors c = TolvanColorsX::colors(this);
    QFont f = subtitulo_->font();
    // The weight goes on before recortar measures the text, because the heavier typing font can
    // need an earlier cut.
    f.setWeight(s.escribiendo ? QFont::DemiBold : QFont::Normal);
    subtitulo_->setFont(f);
    piezas::colorearTexto(subtitulo_, s.escribiendo ? c.acento : c.textoSecundario);
    // Remembers the typing state for changeEvent, which has no snapshot when it picks the colour.
    subtitulo_->setProperty("escribiendo", s.escribiendo);
    subtituloCompleto_ = s.texto;
    recortar();
}

void TituloDeCabecera::recortar() {
    const auto corte = [](QLabel* l, const QString& texto) {
        // The width has a floor of 40 pixels: a label 25 wide is cut as if it had 40, one 180 wide
        // uses all 180. The accessible name keeps the full text.
        l->setText(recortarConEmojis(texto, l->font(), std::max(40, l->width())));
        l->setAccessibleName(texto);
    };
    corte(nombre_, nombreCompleto_);
    corte(subtitulo_, subtituloCompleto_);
}

void TituloDeCabecera::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The subtitle's colour is the theme's: a new theme colours it again.
    if (event->type() == QEvent::PaletteChange) {
        const TolvanColors c = TolvanColorsX::colors(this);
        piezas::colorearTexto(subtitulo_, subtitulo_->property("escribiendo").toBool() ? c.acento : c.textoSecundario);
    }
}

void TituloDeCabecera::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    recortar();
}

void TituloDeCabecera::alAvisoFino() {
    const std::optional<DatosDeCabecera> datos = datosDeCabecera(controller_);
    // The controller may already have moved to another chat. Going on would put that chat's avatar
    // and subtitle beside the old name, so the notice is dropped and not counted.
    if (!datos || datos->id != chatId_) return;
    ++finas_;
    ponerAvatar(*datos);
    ponerSubtitulo(*datos);
}

void TituloDeCabecera::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing outside the area cancels the tap, and other buttons never emit it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT tocado();
    QWidget::mouseReleaseEvent(event);
}

void copiarLinkDelChat(QWidget* context, const QString& chatId) {
    // Returns before the clipboard is touched, so its previous content survives an empty id.
    if (chatId.isEmpty()) return;
    QGuiApplication::clipboard()->setText(ApiConfig::linkDeChat(chatId));
    OpcionesDeToast o;
    o.descripcion = QStringLiteral("Abre el grupo solo a quien es parte.");
    o.icono = QIcon::fromTheme(QStringLiteral("insert-link"));
    // The link is already copied by now; without a toaster only the message is missing.
    if (auto t = Toaster::maybeOf(context)) t->mostrar(QStringLiteral("Link copiado"), o);
}

}  // namespace tolvan
