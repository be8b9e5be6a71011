# SPDX-License-Identifier: GPL-3.0-or-later
# The layers of the program, lowest first, and the layers each one uses directly; a layer may
# also use everything those use. This is the one table of the layering: the build links and
# exposes headers by it, and tools/check-layers.cmake checks every include against it.
# A layer whose folder does not exist yet is skipped. The user-interface seam (messages,
# questions, the save dialog) lives in workflow: nothing below it can reach the user; it returns
# values and raises, and workflow and the front ends decide what to say.
set(NIMBORA_LAYERS frame net xlsx geo core rain export update geocoding workflow ui app cli)
set(NIMBORA_USES_frame "")
set(NIMBORA_USES_net frame)
set(NIMBORA_USES_xlsx frame)
set(NIMBORA_USES_geo xlsx)
set(NIMBORA_USES_core geo)
set(NIMBORA_USES_rain core)
set(NIMBORA_USES_export rain)
set(NIMBORA_USES_update core net)
set(NIMBORA_USES_geocoding geo net)
set(NIMBORA_USES_workflow export update geocoding)
set(NIMBORA_USES_ui workflow)
set(NIMBORA_USES_app ui)
set(NIMBORA_USES_cli workflow)
# A layer with a list here includes headers of those layers only (and its own): it reaches the
# others through them. The command-line tool computes nothing itself; what it prints comes from
# the workflow layer, as the window's does.
set(NIMBORA_INCLUDES_cli workflow frame)

# nimbora_layer_reach(<layer> <out-var>): every layer that <layer> may use, itself excluded.
function(nimbora_layer_reach layer out)
  set(reach "")
  set(pending ${NIMBORA_USES_${layer}})
  while(pending)
    list(POP_FRONT pending next)
    if(NOT next IN_LIST reach)
      list(APPEND reach ${next})
      list(APPEND pending ${NIMBORA_USES_${next}})
    endif()
  endwhile()
  set(${out} "${reach}" PARENT_SCOPE)
endfunction()
