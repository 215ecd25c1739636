/*
 * Declares handlers that all share one shape: they take the server context and the request, and
 * return a Reply. That shape is the Handler pointer type of route_table.h, so each function can
 * stand in a Route row. State that outlives a request is reached through the context, while path
 * values, body and caller identity come from the Request. A handler reports failure through the
 * Reply's status and error body. A change to one signature breaks its use as a Handler.
 */
#pragma once

// Handlers of the endpoints that the client's REST repositories call, by family:
// chat_admin_handlers.cpp, profile_handlers.cpp, message_handlers.cpp, task_handlers.cpp
// and section_handlers.cpp.

#include "route_table.h"

namespace tolvan::devserver::handlers {

// chat_admin_handlers.cpp
Reply createChat(ServerContext& ctx, const Request& request);
Reply patchChat(ServerContext& ctx, const Request& request);
Reply deleteChat(ServerContext& ctx, const Request& request);
Reply openSelfChat(ServerContext& ctx, const Request& request);
Reply markRead(ServerContext& ctx, const Request& request);
Reply markUnread(ServerContext& ctx, const Request& request);
Reply muteChat(ServerContext& ctx, const Request& request);
Reply hideChat(ServerContext& ctx, const Request& request);
Reply showChat(ServerContext& ctx, const Request& request);
Reply pinChat(ServerContext& ctx, const Request& request);
Reply archiveChat(ServerContext& ctx, const Request& request);
Reply allowAssistants(ServerContext& ctx, const Request& request);
Reply chatLinks(ServerContext& ctx, const Request& request);
Reply createChatLink(ServerContext& ctx, const Request& request);
Reply revokeChatLink(ServerContext& ctx, const Request& request);
// Tests: an outside endpoint connects or leaves; its chat's members get "link.presence".
Reply controlLinkPresence(ServerContext& ctx, const Request& request);
Reply addMember(ServerContext& ctx, const Request& request);
Reply setMemberAdmin(ServerContext& ctx, const Request& request);
Reply removeMember(ServerContext& ctx, const Request& request);
Reply createOwnLink(ServerContext& ctx, const Request& request);
Reply myLinks(ServerContext& ctx, const Request& request);
// The link endpoints in puente_handlers.cpp accept a link only while its "status" is exactly
// "active"; any other value makes its requests fail with 401.
Reply revokeOwnLink(ServerContext& ctx, const Request& request);
Reply reassignOwnLink(ServerContext& ctx, const Request& request);
// A link holds one "credencial" at a time and requests are compared with that value, so replacing
// it shuts out whoever still uses the old one.
Reply rotateOwnLink(ServerContext& ctx, const Request& request);
Reply cancelClaim(ServerContext& ctx, const Request& request);

// profile_handlers.cpp
Reply patchMe(ServerContext& ctx, const Request& request);
Reply deleteAccount(ServerContext& ctx, const Request& request);
// Replies with a bare array of id, name and username.
Reply blockedUsers(ServerContext& ctx, const Request& request);
// Takes "userId" from the path. Answers 404 for an unknown person and 400 when the caller names
// themselves.
Reply blockUser(ServerContext& ctx, const Request& request);
Reply unblockUser(ServerContext& ctx, const Request& request);
// Wraps its list in an object under "destacados", where most of the profile lists are bare arrays.
Reply starredMessages(ServerContext& ctx, const Request& request);
Reply chatFilters(ServerContext& ctx, const Request& request);
// Replies with the stored filter, including the id the server gave it, which later updates and
// deletes need in their path.
Reply createChatFilter(ServerContext& ctx, const Request& request);
// Expects the full filter, not a difference. An invalid body gets a 400 even when the filter id is
// unknown, because the body is checked before the search.
Reply updateChatFilter(ServerContext& ctx, const Request& request);
Reply deleteChatFilter(ServerContext& ctx, const Request& request);
Reply chatFilterOrder(ServerContext& ctx, const Request& request);
// Expects {"orden": [...]} with strings only; chatFilterOrder returns the same array under the
// same key.
Reply saveChatFilterOrder(ServerContext& ctx, const Request& request);
Reply contacts(ServerContext& ctx, const Request& request);
// Reads "q" from the query string and needs at least two characters after trimming, otherwise it
// answers 400.
Reply searchUsers(ServerContext& ctx, const Request& request);
Reply agents(ServerContext& ctx, const Request& request);
Reply stickers(ServerContext& ctx, const Request& request);
// Needs a non-empty "mediaUrl"; "favorite" is optional and starts as false for a new sticker. The
// reply does not include the new id.
Reply addSticker(ServerContext& ctx, const Request& request);
// Needs a body with "mediaUrl" even though the method is DELETE, and answers 404 when no sticker
// of the caller has that URL.
Reply removeSticker(ServerContext& ctx, const Request& request);

// message_handlers.cpp
Reply editMessage(ServerContext& ctx, const Request& request);
Reply deleteMessage(ServerContext& ctx, const Request& request);
Reply reportMessage(ServerContext& ctx, const Request& request);
Reply reactToMessage(ServerContext& ctx, const Request& request);
// starredMessages lists a star only if its key in starredAt is the chat id, a newline and the
// message id, so stars must be stored in that form.
Reply starMessage(ServerContext& ctx, const Request& request);
Reply unstarMessage(ServerContext& ctx, const Request& request);
Reply pinMessage(ServerContext& ctx, const Request& request);
Reply unpinMessage(ServerContext& ctx, const Request& request);
Reply messageReceipts(ServerContext& ctx, const Request& request);
Reply votePoll(ServerContext& ctx, const Request& request);
Reply answerEvent(ServerContext& ctx, const Request& request);
Reply changeEvent(ServerContext& ctx, const Request& request);

// task_handlers.cpp
Reply createTask(ServerContext& ctx, const Request& request);
Reply patchTask(ServerContext& ctx, const Request& request);
Reply moveTaskToColumn(ServerContext& ctx, const Request& request);
Reply addTaskAttachment(ServerContext& ctx, const Request& request);
Reply removeTaskAttachment(ServerContext& ctx, const Request& request);
Reply addChecklistItem(ServerContext& ctx, const Request& request);
Reply setChecklistDone(ServerContext& ctx, const Request& request);
Reply answerQuestion(ServerContext& ctx, const Request& request);
Reply createLabel(ServerContext& ctx, const Request& request);
Reply patchLabel(ServerContext& ctx, const Request& request);
Reply deleteLabel(ServerContext& ctx, const Request& request);
Reply setBoardOrder(ServerContext& ctx, const Request& request);
Reply createStateColumn(ServerContext& ctx, const Request& request);
Reply changeStateColumn(ServerContext& ctx, const Request& request);
Reply deleteStateColumn(ServerContext& ctx, const Request& request);
Reply orderStateColumns(ServerContext& ctx, const Request& request);
Reply addWorkLog(ServerContext& ctx, const Request& request);
Reply editWorkLog(ServerContext& ctx, const Request& request);
Reply deleteWorkLog(ServerContext& ctx, const Request& request);
Reply taskHistory(ServerContext& ctx, const Request& request);

// section_handlers.cpp
Reply availabilityPeople(ServerContext& ctx, const Request& request);
Reply availabilityOptions(ServerContext& ctx, const Request& request);
Reply createAvailabilityOption(ServerContext& ctx, const Request& request);
Reply updateAvailabilityOption(ServerContext& ctx, const Request& request);
Reply deleteAvailabilityOption(ServerContext& ctx, const Request& request);
Reply selectAvailability(ServerContext& ctx, const Request& request);
Reply myTasks(ServerContext& ctx, const Request& request);
Reply userTasks(ServerContext& ctx, const Request& request);
Reply teams(ServerContext& ctx, const Request& request);
Reply teamTasks(ServerContext& ctx, const Request& request);
Reply askTeam(ServerContext& ctx, const Request& request);
Reply visitTeam(ServerContext& ctx, const Request& request);
Reply leaveVisit(ServerContext& ctx, const Request& request);
Reply myBoard(ServerContext& ctx, const Request& request);
Reply createBoardColumn(ServerContext& ctx, const Request& request);
Reply changeBoardColumn(ServerContext& ctx, const Request& request);
Reply deleteBoardColumn(ServerContext& ctx, const Request& request);
Reply orderBoardColumns(ServerContext& ctx, const Request& request);
Reply placeTask(ServerContext& ctx, const Request& request);

}  // namespace tolvan::devserver::handlers
