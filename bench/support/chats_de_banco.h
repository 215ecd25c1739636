#pragma once

// The workspace the controller benchmarks start from: group chats that already hold older
// messages of a collaborator, and the messages the frames carry.

#include "core/json.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace tolvan::banco {

constexpr int64_t kStart = 1'700'000'000'000;

inline Json mensaje(const std::string& id, int64_t t) {
    return Json{{"id", id},
                {"sender", "Colaborador"},
                {"senderId", "u-otro"},
                {"text", "Mensaje " + id + " con algo de texto para que pese lo normal"},
                {"type", "user"},
                {"createdAtMs", t},
                {"isMe", false}};
}

// `cantidad` chats "c0".., each holding `held` older messages; with `conMiembros` each lists
// the user and the collaborator as members.
inline JsonList chats(int cantidad, int held, bool conMiembros) {
    JsonList list;
    for (int i = 0; i < cantidad; ++i) {
        Json messages = Json::array();
        for (int j = 0; j < held; ++j)
            messages.push_back(mensaje("h" + std::to_string(i) + "-" + std::to_string(j), kStart - 1'000'000 + j));
        Json chat{{"id", "c" + std::to_string(i)},
                  {"name", "Grupo " + std::to_string(i)},
                  {"isGroup", true},
                  {"unreadCount", 0},
                  {"lastMessageAtMs", kStart},
                  {"messages", std::move(messages)}};
        if (conMiembros) chat["members"] = Json::array({"u-yo", "u-otro"});
        list.push_back(std::move(chat));
    }
    return list;
}

}  // namespace tolvan::banco
