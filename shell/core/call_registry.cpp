/*
 * Maps page call names to a gate and a handler: exact names in a map, prefix families in a list
 * kept in the order they were added. route finds the entry, answers a missing or refused call
 * through the call's responder, and otherwise passes the call on to the handler.
 */
#include "shell/core/call_registry.h"

namespace orvane::shell {

void CallRegistry::add(std::string name, CallGate gate, CallHandler handler) {
    m_entries.insert_or_assign(std::move(name), Entry{std::move(gate), std::move(handler)});
}

void CallRegistry::add_family(std::string prefix, CallGate gate, CallHandler handler) {
    m_families.emplace_back(std::move(prefix), Entry{std::move(gate), std::move(handler)});
}

const CallRegistry::Entry* CallRegistry::find(const std::string& name) const {
    if (const auto it = m_entries.find(name); it != m_entries.end()) return &it->second;
    // Exact names win over families, and families are tried in order of addition, so an earlier
    // prefix shadows a later, longer one.
    for (const auto& [prefix, entry] : m_families) {
        if (name.starts_with(prefix)) return &entry;
    }
    return nullptr;
}

void CallRegistry::route(PageCall call) const {
    const Entry* entry = find(call.name);
    if (entry == nullptr) return call.responder->reject("Command " + call.name + " not found");
    // A missing gate admits nobody: a call is allowed only where an entry says who may make it.
    if (!entry->gate) return call.responder->reject("Command " + call.name + " not allowed by ACL");
    if (const Status admitted = entry->gate(call); !admitted) return call.responder->reject(admitted.error());
    entry->handler(call);
}

}  // namespace orvane::shell
