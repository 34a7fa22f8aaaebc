#pragma once
// The one table of page calls: for each name, who may call it and what runs it. Every page call
// that the shell accepts is decided here and nowhere else. Platform-free.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "shell/core/shell.h"

namespace orvane::shell {

class CallRegistry {
public:
    // Adds a call by its exact name. A name added again replaces the earlier entry.
    void add(std::string name, CallGate gate, CallHandler handler);
    // Adds the calls under a name prefix that no exact entry names: the gate still decides who
    // may make them before the handler answers.
    void add_family(std::string prefix, CallGate gate, CallHandler handler);

    // Routes one call: the gate of its entry first, whose refusal is the answer, then the
    // handler. A call that no entry names is answered "Command <name> not found".
    void route(PageCall call) const;

private:
    struct Entry {
        CallGate gate;
        CallHandler handler;
    };
    const Entry* find(const std::string& name) const;

    std::map<std::string, Entry, std::less<>> m_entries;
    std::vector<std::pair<std::string, Entry>> m_families;
};

}  // namespace orvane::shell
