#include "features/workspace/presentation/views/delegados_del_workspace.h"

#include "core/ui/colores/colores_de_autor.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/domain/models/message.h"
#include "features/workspace/presentation/viewmodels/modelo_del_feed.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

#include <cmath>

#include <memory>

namespace tolvan {
namespace {

constexpr int kMargenDeFila = 12;
constexpr int kRellenoDeBurbuja = 10;

QFont fuenteDe(const QFont& base, int px, int peso) {
    QFont f = base;
    f.setPixelSize(px);
    f.setWeight(static_cast<QFont::Weight>(peso));
    return f;
}

// The bubble's text as a document: markdown for texts (bold, italics, code, lists), plain
// text for the rest, wrapped at `ancho`.
void documentoDe(QTextDocument& doc, const Message& m, const QFont& fuente, int ancho) {
    doc.setDefaultFont(fuente);
    doc.setDocumentMargin(0);
    const QString texto = DelegadoDeMensaje::textoDeBurbuja(m);
    if (m.type == MessageType::user && !m.deleted.value_or(false)) {
        doc.setMarkdown(texto, QTextDocument::MarkdownDialectGitHub);
    } else {
        doc.setPlainText(texto);
    }
    if (m.type == MessageType::system) {
        QTextOption centrado = doc.defaultTextOption();
        centrado.setAlignment(Qt::AlignHCenter);
        doc.setDefaultTextOption(centrado);
    }
    doc.setTextWidth(ancho);
    // Shrinks to the longest line when the text is shorter than the width.
    const qreal ideal = doc.idealWidth();
    if (ideal < ancho) doc.setTextWidth(std::ceil(ideal) + 1);
}

}  // namespace

// ---- Message bubbles ----

DelegadoDeMensaje::DelegadoDeMensaje(bool esGrupo, QObject* parent) : QStyledItemDelegate(parent), esGrupo_(esGrupo) {}

void DelegadoDeMensaje::setEsGrupo(bool esGrupo) {
    if (esGrupo == esGrupo_) return;
    esGrupo_ = esGrupo;
    medidas_.clear();
}

QString DelegadoDeMensaje::textoDeBurbuja(const Message& m) {
    if (m.deleted.value_or(false)) return QStringLiteral("🚫 Se eliminó este mensaje");
    const QString texto = m.text.trimmed();
    switch (static_cast<MessageType::Valor>(m.type)) {
        case MessageType::image:
            return texto.isEmpty() ? QStringLiteral("📷 Foto") : QStringLiteral("📷 ") + texto;
        case MessageType::video:
            return texto.isEmpty() ? QStringLiteral("🎬 Video") : QStringLiteral("🎬 ") + texto;
        case MessageType::audio:
            return QStringLiteral("🎤 Nota de voz");
        case MessageType::file:
            return QStringLiteral("📎 ") + (texto.isEmpty() ? QStringLiteral("Archivo") : texto) +
                   (m.size ? QStringLiteral(" · ") + *m.size : QString());
        case MessageType::sticker:
            return QStringLiteral("🌟 Sticker");
        case MessageType::poll:
            return QStringLiteral("📊 ") + (m.poll ? m.poll->question : texto);
        case MessageType::contact:
            return QStringLiteral("👤 ") + (m.contact ? m.contact->name : texto);
        case MessageType::event:
            return QStringLiteral("📅 ") + (m.event ? m.event->title : texto);
        case MessageType::location:
            return QStringLiteral("📍 ") + (texto.isEmpty() ? QStringLiteral("Ubicación") : texto);
        default:
            return m.text;
    }
}

DelegadoDeMensaje::Medida DelegadoDeMensaje::medir(const Message& m, int ancho, const QFont& base) const {
    Medida medida;
    const bool sistema = m.type == MessageType::system;
    const bool propio = m.isMe.value_or(false);
    const int maximo = std::max(120, static_cast<int>(ancho * (sistema ? 0.8 : 0.68)));
    const QFont fuente = fuenteDe(base, 14, 400);
    const QFontMetrics fm(fuente);
    QTextDocument doc;
    documentoDe(doc, m, fuente, maximo - 2 * kRellenoDeBurbuja);
    QRect caja(0, 0, static_cast<int>(std::ceil(doc.idealWidth())), static_cast<int>(std::ceil(doc.size().height())));
    const bool conNombre = esGrupo_ && !propio && !sistema;
    const int altoNombre = conNombre ? 18 : 0;
    const int altoPie = sistema ? 0 : 16;
    const QString pie = (m.edited.value_or(false) ? QStringLiteral("editado  ") : QString()) + m.time;
    const int anchoPie = QFontMetrics(fuenteDe(base, 11, 400)).horizontalAdvance(pie);
    const int anchoNombre = conNombre ? QFontMetrics(fuenteDe(base, 12, 700)).horizontalAdvance(m.sender) : 0;
    const int anchoInterior = std::min(maximo - 2 * kRellenoDeBurbuja, std::max({caja.width(), anchoPie, anchoNombre}));
    const int altoBurbuja = kRellenoDeBurbuja + altoNombre + caja.height() + altoPie + 6;
    const int anchoBurbuja = anchoInterior + 2 * kRellenoDeBurbuja;
    int x = kMargenDeFila + 8;
    if (sistema) {
        x = (ancho - anchoBurbuja) / 2;
    } else if (propio) {
        x = ancho - kMargenDeFila - 8 - anchoBurbuja;
    }
    medida.burbuja = QRect(x, 3, anchoBurbuja, altoBurbuja);
    medida.texto = QRect(x + kRellenoDeBurbuja, 3 + 6 + altoNombre, anchoInterior, caja.height());
    medida.alto = altoBurbuja + 6;
    return medida;
}

QSize DelegadoDeMensaje::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto m = index.data(ModeloDelFeed::kRolMensaje).value<std::shared_ptr<const Message>>();
    if (!m) return {0, 0};
    const int ancho = option.widget ? option.widget->width() - 4 : option.rect.width();
    const auto clave = qMakePair(static_cast<const void*>(m.get()), ancho);
    auto it = medidas_.constFind(clave);
    if (it == medidas_.constEnd()) {
        if (medidas_.size() > 4000) medidas_.clear();
        it = medidas_.insert(clave, medir(*m, ancho, option.font));
    }
    return {ancho, it->alto};
}

void DelegadoDeMensaje::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto m = index.data(ModeloDelFeed::kRolMensaje).value<std::shared_ptr<const Message>>();
    if (!m) return;
    const TolvanColors c = TolvanColorsX::colors(option.widget);
    const int ancho = option.widget ? option.widget->width() - 4 : option.rect.width();
    const Medida medida = medir(*m, ancho, option.font);
    const QPoint origen = option.rect.topLeft();
    const bool sistema = m->type == MessageType::system;
    const bool propio = m->isMe.value_or(false);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QColor fondo = sistema ? c.superficieAlta : (propio ? c.burbujaPropia : c.burbuja);
    p->setPen(propio && c.bordePropio ? QPen(*c.bordePropio, 1) : QPen(Qt::NoPen));
    p->setBrush(fondo);
    p->drawRoundedRect(medida.burbuja.translated(origen), 12, 12);
    if (esGrupo_ && !propio && !sistema) {
        p->setFont(fuenteDe(option.font, 12, 700));
        p->setPen(ColoresDeAutor::de(c, m->senderId.value_or(m->sender)));
        p->drawText(QRect(medida.texto.left(), medida.burbuja.top() + 6, medida.texto.width(), 16).translated(origen),
                    Qt::AlignLeft | Qt::AlignVCenter, m->sender);
    }
    {
        QTextDocument doc;
        documentoDe(doc, *m, fuenteDe(option.font, 14, 400), medida.texto.width());
        QAbstractTextDocumentLayout::PaintContext contexto;
        contexto.palette.setColor(QPalette::Text, sistema || m->deleted.value_or(false) ? c.textoSecundario : c.texto);
        contexto.palette.setColor(QPalette::Link, c.acento);
        p->save();
        p->translate(medida.texto.translated(origen).topLeft());
        doc.documentLayout()->draw(p, contexto);
        p->restore();
    }
    if (!sistema) {
        p->setFont(fuenteDe(option.font, 11, 400));
        p->setPen(c.textoSecundario);
        QString pie = (m->edited.value_or(false) ? QStringLiteral("editado  ") : QString()) + m->time;
        if (m->starred.value_or(false)) pie = QStringLiteral("★ ") + pie;
        const QRect caja(medida.texto.left(), medida.texto.bottom() + 1, medida.texto.width(), 16);
        p->drawText(caja.translated(origen), Qt::AlignRight | Qt::AlignVCenter, pie);
    }
    p->restore();
}

}  // namespace tolvan
