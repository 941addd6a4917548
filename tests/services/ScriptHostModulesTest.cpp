// The script host's module collection, as form files fill it.
#include "services/SMScript.h"

#include <gtest/gtest.h>

namespace kf {
namespace {

struct TChanges : TObject {
    int Count = 0;
    void Changed(TObject*) { ++Count; }
};

TSMSEProcedure& AddProcedure(TSMSEModule& module, int32_t value, bool flag) {
    auto& procedure = static_cast<TSMSEProcedure&>(*module.Procedures().Add());
    procedure.Value = value;
    procedure.Flag = flag;
    return procedure;
}

TEST(ScriptHostModules, AssignCopiesTheProceduresAsOneChangeOfTheModules) {
    TSMScriptExecutor executor;
    TSMSEModules& modules = executor.Modules();
    auto& source = static_cast<TSMSEModule&>(*modules.Add());
    AddProcedure(source, 7, true);
    AddProcedure(source, -1, false);
    auto& copy = static_cast<TSMSEModule&>(*modules.Add());
    AddProcedure(copy, 99, true);  // replaced
    TChanges changes;
    modules.OnChange = TNotifyEvent::Bind<&TChanges::Changed>(&changes);
    copy.Assign(source);
    EXPECT_EQ(changes.Count, 1);
    ASSERT_EQ(copy.Procedures().Count(), 2);
    EXPECT_EQ(copy.Procedures().Item(0).Value, 7);
    EXPECT_TRUE(copy.Procedures().Item(0).Flag);
    EXPECT_EQ(copy.Procedures().Item(1).Value, -1);
    EXPECT_FALSE(copy.Procedures().Item(1).Flag);
    source.Procedures().Item(0).Value = 8;
    EXPECT_EQ(copy.Procedures().Item(0).Value, 7) << "the copy has procedures of its own";
}

}  // namespace
}  // namespace kf
