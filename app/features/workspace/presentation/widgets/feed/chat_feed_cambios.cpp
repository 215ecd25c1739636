// The chat feed's updates of a few rows: messages changed in place, new messages after the
// newest row and rows whose link preview was answered, without working out every row again.

#include "features/workspace/presentation/widgets/feed/chat_feed.h"

#include "features/workspace/presentation/viewmodels/modelo_del_feed.h"
#include "features/workspace/presentation/widgets/feed/formato_de_mensaje.h"

namespace tolvan {

namespace {

// More rows changed in place than this at once: a full reload costs no more than row by row.
constexpr int kMaximoPorFilas = 32;

bool mismaDecision(const ReglasDelFeed::Fila& a, const ReglasDelFeed::Fila& b) {
    return a.forma == b.forma && a.separadorDeDia == b.separadorDeDia && a.divisorNoLeidos == b.divisorNoLeidos &&
           a.primeraDeTanda == b.primeraDeTanda && a.hueco == b.hueco && a.desde == b.desde && a.hasta == b.hasta &&
           a.abierto == b.abierto && a.holgura == b.holgura;
}

}  // namespace

void ChatFeed::olvidar(const Message* mensaje) {
    medidas_.remove(mensaje);
    disposiciones_.remove(mensaje);
}

void ChatFeed::replanear(int desde, int hasta, const std::vector<ReglasDelFeed::Fila>& plan, QSet<int>& tocadas) {
    for (int r = desde; r <= hasta; ++r) {
        ReglasDelFeed::Fila& actual = plan_[static_cast<size_t>(r)];
        const ReglasDelFeed::Fila& nueva = plan[static_cast<size_t>(r - desde)];
        if (!mismaDecision(actual, nueva)) tocadas.insert(r);
        actual = nueva;
    }
}

bool ChatFeed::cambiarEnSuSitio(const QStringList& cambiadas) {
    const int n = static_cast<int>(mensajes_.size());
    if (lotes_ > 0 || !modelo_ || cambiadas.isEmpty() || cambiadas.size() > kMaximoPorFilas || modelo_->rowCount() != n)
        return false;
    std::vector<int> posiciones;
    posiciones.reserve(static_cast<size_t>(cambiadas.size()));
    for (const QString& id : cambiadas) {
        const int p = posicionDe(id);
        if (p < 0) return false;
        const auto mensaje = modelo_->mensajeEn(p);
        if (!mensaje || mensaje->id != id) return false;
        posiciones.push_back(p);
    }
    const bool alFinal = desdeAbajo_ <= 0.5;
    const double altoAntes = altoTotal();
    QSet<int> tocadas;
    for (const int p : posiciones) {
        MensajeDelFeed& actual = mensajes_[static_cast<size_t>(p)];
        MensajeDelFeed nuevo{modelo_->mensajeEn(p), modelo_->esRespaldo(p)};
        if (nuevo.mensaje == actual.mensaje && nuevo.respaldo == actual.respaldo) continue;
        olvidar(actual.mensaje.get());
        actual = std::move(nuevo);
        tocadas.insert(p);
        const auto [desde, hasta] = ReglasDelFeed::tramoAfectado(mensajes_, p);
        replanear(desde, hasta,
                  ReglasDelFeed::planearTramo(mensajes_, desde, hasta, primerNoLeidoId_, busquedaEnFoco_, zona_),
                  tocadas);
    }
    rehacerTocadas(tocadas, altoAntes, alFinal);
    return true;
}

bool ChatFeed::agregarAbajo(const QStringList& insertadas) {
    const int k = static_cast<int>(insertadas.size());
    const int antes = static_cast<int>(mensajes_.size());
    // However many arrive at once (a flood brings thousands per turn), only the new rows and
    // the newest old ones they may join are worked out: a full reload would plan every row.
    if (lotes_ > 0 || !modelo_ || k == 0 || antes == 0 || modelo_->rowCount() != antes + k) return false;
    // The rows shown now must come first unchanged, then the new ones, each id unique.
    if (modelo_->mensajeEn(antes - 1) != mensajes_.back().mensaje || modelo_->mensajeEn(0) != mensajes_.front().mensaje)
        return false;
    std::vector<MensajeDelFeed> nuevos;
    nuevos.reserve(static_cast<size_t>(k));
    const QSet<QString> esperadas(insertadas.cbegin(), insertadas.cend());
    QSet<QString> vistos;
    vistos.reserve(k);
    for (int i = antes; i < antes + k; ++i) {
        nuevos.push_back({modelo_->mensajeEn(i), modelo_->esRespaldo(i)});
        const QString& id = nuevos.back().mensaje->id;
        if (id.isEmpty() || !esperadas.contains(id) || posiciones_.contains(id) || vistos.contains(id)) return false;
        vistos.insert(id);
    }
    const bool alFinal = desdeAbajo_ <= 0.5;
    const double altoAntes = altoTotal();
    mensajes_.insert(mensajes_.end(), nuevos.begin(), nuevos.end());
    plan_.resize(static_cast<size_t>(antes + k));
    altos_.resize(static_cast<size_t>(antes + k), kAltoEstimado);
    for (int p = antes; p < antes + k; ++p)
        posiciones_.insert(mensajes_[static_cast<size_t>(p)].mensaje->id, p - basePosiciones_);
    // The sums are kept by position: the new rows go after the others, each in a step that
    // does not grow with the chat.
    for (int p = antes; p < antes + k; ++p) sumas_.agregar(altos_[static_cast<size_t>(p)]);
    // The newest old rows may join the new ones' notice run or lose their run's end.
    const int desde = ReglasDelFeed::tramoAfectado(mensajes_, antes).first;
    QSet<int> tocadas;
    for (int p = antes; p < antes + k; ++p) tocadas.insert(p);
    replanear(desde, antes + k - 1,
              ReglasDelFeed::planearTramo(mensajes_, desde, antes + k - 1, primerNoLeidoId_, busquedaEnFoco_, zona_),
              tocadas);
    botonAlFondo_->estado().alCambiarEntradas(antes + k, ctx_.noLeidos);
    rehacerTocadas(tocadas, altoAntes, alFinal);
    seguirBoton();
    return true;
}

void ChatFeed::rehacerTocadas(const QSet<int>& tocadas, double altoAntes, bool alFinal) {
    if (tocadas.isEmpty()) return;
    const int n = static_cast<int>(mensajes_.size());
    const int pAncla = anclaId_.isEmpty() ? -1 : posicionDe(anclaId_);
    // A row is laid out again when it is painted next; only rows whose height is known now
    // (an empty row of a collapsed run) or was none (it had been one) take it here.
    for (const int p : tocadas) {
        if (plan_[static_cast<size_t>(p)].forma == ReglasDelFeed::Forma::vacia)
            fijarAlto(p, 0);
        else if (altos_[static_cast<size_t>(p)] <= 0)
            fijarAlto(p, kAltoEstimado);
    }
    if (altoTotal() == altoAntes) {
        // Nothing moved: only the rows that look otherwise are painted again (a row whose
        // height turns out otherwise when it is laid out repaints the rest of the view then).
        for (const int p : tocadas) repintarPosicion(p);
        return;
    }
    if (alFinal)
        desdeAbajo_ = 0;
    else if (pAncla >= 0)
        desdeAbajo_ = std::max(0.0, sumas_.antesDe(n - 1 - pAncla) + anclaDesplazamiento_);
    actualizarBarra();
    seguirBoton();
    viewport()->update();
}

void ChatFeed::rehacerFilasConEnlace(const QString& url) {
    bool alguna = false;
    for (int p = 0; p < static_cast<int>(mensajes_.size()); ++p) {
        const Message* m = mensajes_[static_cast<size_t>(p)].mensaje.get();
        if (!m->text.contains(url) || (!disposiciones_.contains(m) && !medidas_.contains(m))) continue;
        if (FormatoDeMensaje::_firstUrl(m->text) != url) continue;
        disposiciones_.remove(m);
        medidas_.remove(m);
        disposicionDe(p);
        alguna = true;
    }
    if (!alguna) return;
    actualizarBarra();
    viewport()->update();
}

}  // namespace tolvan
