#include "shell/core/call_registry.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace orvane;
using shell::CallRegistry;
using shell::PageCall;

// Keeps the one answer of a call.
class RecordingResponder : public shell::Responder {
public:
    void resolve(nlohmann::json value) override { answers.push_back("ok " + value.dump()); }
    void reject(std::string error) override { answers.push_back("error " + error); }
    std::vector<std::string> answers;
};

struct Routed {
    std::vector<std::string> answers;
    std::vector<std::string> ran;
};

// A registry as an application would fill it, with a policy of the test's own: "open" may be made
// by the view "strip" only; the "svc:" family by anyone but the view "blocked".
Routed route(const std::string& name, const std::string& caller) {
    Routed routed;
    CallRegistry registry;
    const shell::CallGate strip_only = [](const PageCall& call) -> Status {
        if (call.caller.webview_label == "strip") return {};
        return fail("only the strip may call " + call.name);
    };
    const shell::CallGate not_blocked = [](const PageCall& call) -> Status {
        if (call.caller.webview_label == "blocked") return fail("Command " + call.name + " not allowed by ACL");
        return {};
    };
    const auto runs = [&routed](const char* what) {
        return [&routed, what](PageCall& call) {
            routed.ran.push_back(what);
            call.responder->resolve(call.name);
        };
    };
    registry.add("open", strip_only, runs("open"));
    registry.add("svc:known", not_blocked, runs("known"));
    registry.add_family("svc:", not_blocked, [](PageCall& call) {
        call.responder->reject("the command " + call.name + " is not available");
    });
    registry.add("ungated", nullptr, runs("ungated"));

    auto responder = std::make_shared<RecordingResponder>();
    PageCall call;
    call.name = name;
    call.caller.webview_label = caller;
    call.responder = responder;
    registry.route(std::move(call));
    routed.answers = responder->answers;
    return routed;
}

TEST(CallRegistry, EachCallDecidedByItsEntry) {
    struct Case {
        const char* name;
        const char* caller;
        const char* answer;
        const char* ran;  // the handler that ran, if any
    };
    const Case cases[] = {
        {"open", "strip", "ok \"open\"", "open"},
        {"open", "tab-1", "error only the strip may call open", nullptr},
        {"svc:known", "tab-1", "ok \"svc:known\"", "known"},
        {"svc:known", "blocked", "error Command svc:known not allowed by ACL", nullptr},
        // A name under the family passes the family's gate before it learns it is missing.
        {"svc:other", "tab-1", "error the command svc:other is not available", nullptr},
        {"svc:other", "blocked", "error Command svc:other not allowed by ACL", nullptr},
        {"close", "strip", "error Command close not found", nullptr},
        // A prefix of a known name, or the name with more after it, is another name.
        {"ope", "strip", "error Command ope not found", nullptr},
        {"open ", "strip", "error Command open  not found", nullptr},
        // An entry without a gate admits nobody.
        {"ungated", "strip", "error Command ungated not allowed by ACL", nullptr},
    };
    for (const Case& c : cases) {
        const Routed routed = route(c.name, c.caller);
        EXPECT_EQ(routed.answers, std::vector<std::string>{c.answer}) << c.name << " from " << c.caller;
        EXPECT_EQ(routed.ran, c.ran ? std::vector<std::string>{c.ran} : std::vector<std::string>{})
            << c.name << " from " << c.caller;
    }
}

}  // namespace
