#pragma once

// A poll being composed in the poll form, or rebuilt from a poll to send it again.

#include "core/json.h"
#include "features/workspace/domain/models/encuesta.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace tolvan {

class NuevaEncuesta {
public:
    // Trims the question and every option, and drops the options left empty.
    NuevaEncuesta(const QString& question, const QStringList& options, bool multiple, bool hideVoters,
                  std::optional<QDateTime> cierra = std::nullopt);

    // The poll's question, option texts, flags and closing time (as a local date-time).
    static NuevaEncuesta desde(const Encuesta& poll);

    const QString& question() const { return question_; }
    const QStringList& options() const { return options_; }
    bool multiple() const { return multiple_; }
    bool hideVoters() const { return hideVoters_; }
    const std::optional<QDateTime>& cierra() const { return cierra_; }

    // Question of 1..255 code units, 2..12 options of at most 100 code units each.
    bool valida() const;
    // "question", "options", "multiple", "hideVoters" and, with a closing time, "closesAtMs".
    Json aPayload() const;
    // The poll shown in the message while it is being sent.
    Encuesta comoEncuestaLocal() const;

private:
    QString question_;
    QStringList options_;
    bool multiple_;
    bool hideVoters_;
    std::optional<QDateTime> cierra_;
};

}  // namespace tolvan
