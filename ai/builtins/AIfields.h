// Field nodes (category 4): a component of the vector or message on top of
// the value stack (512-523), or a value of an object's designer record
// (550-564). The top entry becomes a reference to the component, so the
// component is read and assigned through the same entry.
#pragma once

#include "ai/AIstruct.h"

AI_tdst_Node *AI_Field_VecX(AI_tdst_Node *node);
AI_tdst_Node *AI_Field_VecY(AI_tdst_Node *node);
AI_tdst_Node *AI_Field_VecZ(AI_tdst_Node *node);
AI_tdst_Node *AI_Field_MsgSender(AI_tdst_Node *node);
AI_tdst_Node *AI_Field_MsgId(AI_tdst_Node *node);
AI_tdst_Node *AI_Field_MsgVec1(AI_tdst_Node *node);
AI_tdst_Node *AI_Field_MsgVec2(AI_tdst_Node *node);
AI_tdst_Node *AI_Field_MsgFloat1(AI_tdst_Node *node);
AI_tdst_Node *AI_Field_MsgFloat2(AI_tdst_Node *node);
AI_tdst_Node *AI_Field_MsgObject2(AI_tdst_Node *node);
AI_tdst_Node *AI_Field_MsgInt1(AI_tdst_Node *node);
AI_tdst_Node *AI_Field_MsgInt2(AI_tdst_Node *node);
AI_tdst_Node *AI_Field_DesignFlags1(AI_tdst_Node *node);
AI_tdst_Node *AI_Field_DesignInt1(AI_tdst_Node *node);
AI_tdst_Node *AI_Field_DesignInt2(AI_tdst_Node *node);
AI_tdst_Node *AI_Field_DesignFloat1(AI_tdst_Node *node);
AI_tdst_Node *AI_Field_DesignFloat2(AI_tdst_Node *node);
AI_tdst_Node *AI_Field_DesignVec1(AI_tdst_Node *node);
AI_tdst_Node *AI_Field_DesignVec2(AI_tdst_Node *node);
AI_tdst_Node *AI_Field_DesignObject1(AI_tdst_Node *node);
AI_tdst_Node *AI_Field_DesignObject2(AI_tdst_Node *node);
AI_tdst_Node *AI_Field_DesignRef1(AI_tdst_Node *node);
AI_tdst_Node *AI_Field_DesignRef2(AI_tdst_Node *node);
AI_tdst_Node *AI_Field_DesignText1(AI_tdst_Node *node);
AI_tdst_Node *AI_Field_DesignText2(AI_tdst_Node *node);
AI_tdst_Node *AI_Field_DesignInt3(AI_tdst_Node *node);
AI_tdst_Node *AI_Field_DesignFlags2(AI_tdst_Node *node);
