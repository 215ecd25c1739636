/*
 * Holds a poll draft that is cleaned once, in the constructor, and then read by the length checks,
 * the payload and the local poll. Neither aPayload nor comoEncuestaLocal calls valida, so the
 * caller must do so first.
 */
#include "features/workspace/domain/models/nueva_encuesta.h"

#include "features/workspace/domain/models/json_read.h"

#include <nlohmann/json.hpp>

namespace tolvan {

NuevaEncuesta::NuevaEncuesta(const QString& question, const QStringList& options, bool multiple, bool hideVoters,
                             std::optional<QDateTime> cierra)
    : question_(question.trimmed()), multiple_(multiple), hideVoters_(hideVoters), cierra_(std::move(cierra)) {
    for (const QString& o : options) {
        const QString t = o.trimmed();
        // Blank options vanish before valida counts them: "a", " ", "b" is a poll of two options.
        if (!t.isEmpty()) options_.append(t);
    }
}

NuevaEncuesta NuevaEncuesta::desde(const Encuesta& poll) {
    QStringList textos;
    // Only the option texts are carried over; ids and votes stay behind.
    for (const auto& o : poll.options) textos.append(o.text);
    std::optional<QDateTime> cierra;
    if (poll.closesAtMs) cierra = QDateTime::fromMSecsSinceEpoch(*poll.closesAtMs, Qt::LocalTime);
    return NuevaEncuesta(poll.question, textos, poll.multiple, poll.hideVoters, cierra);
}

// Lengths are QString sizes, in UTF-16 units, so a character outside the basic plane, such as many
// emoji, counts as two.
bool NuevaEncuesta::valida() const {
    if (question_.isEmpty() || question_.size() > 255) return false;
    if (options_.size() < 2 || options_.size() > 12) return false;
    for (const auto& o : options_) {
        if (o.size() > 100) return false;
    }
    return true;
}

Json NuevaEncuesta::aPayload() const {
    Json opciones = Json::array();
    for (const auto& o : options_) opciones.push_back(utf8DeTexto(o));
    Json m = Json::object();
    m["question"] = utf8DeTexto(question_);
    m["options"] = std::move(opciones);
    m["multiple"] = multiple_;
    m["hideVoters"] = hideVoters_;
    if (cierra_) m["closesAtMs"] = static_cast<int64_t>(cierra_->toMSecsSinceEpoch());
    return m;
}

Encuesta NuevaEncuesta::comoEncuestaLocal() const {
    Encuesta e;
    e.question = question_;
    for (qsizetype i = 0; i < options_.size(); ++i) {
        // Ids come from the position ("local-0", "local-1"), so they are unique within one poll
        // but repeat between drafts.
        e.options.append(OpcionDeEncuesta{QStringLiteral("local-") + QString::number(i), options_.at(i), 0, {}});
    }
    e.multiple = multiple_;
    e.hideVoters = hideVoters_;
    if (cierra_) e.closesAtMs = cierra_->toMSecsSinceEpoch();
    return e;
}

}  // namespace tolvan
