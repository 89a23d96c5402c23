function vers = eegplugin_zor(fig, trystrs, catchstrs)
% EEGPLUGIN_ZOR  EEGLAB plug-in of the zor_core toolbox: imports FIFF files.
%   vers = eegplugin_zor(fig, trystrs, catchstrs) is called by EEGLAB when
%   it starts (the folder of this file copied into EEGLAB's plugins/
%   folder). It adds the item 'From a FIFF file (zor_core)' under File >
%   Import data (the menu tagged 'import data' of the figure FIG), which
%   runs [EEG, LASTCOM] = pop_zor_fif; in EEGLAB's usual try and catch
%   (TRYSTRS.no_check, CATCHSTRS.new_and_hist), and returns the plug-in's
%   version, 'zor1.0'. The import needs the zor_core toolbox on the path
%   (pkg load zor_core, or addpath of its toolbox folder); without it the
%   menu item says so with the line to type (see POP_ZOR_FIF).
%   Errors: zor:badArgument (called without EEGLAB's three arguments).
%   Equals: no MNE call; the menu item imports as POP_ZOR_FIF does.
%
%   Example (what EEGLAB does; a user copies the folder and starts EEGLAB):
%     copyfile('zor_core/toolbox/eeglab/zor', fullfile(eeglab_root, 'plugins', 'zor'));
%     eeglab;    % File > Import data > From a FIFF file (zor_core)
%
%   See also POP_ZOR_FIF.
vers = 'zor1.0';
if nargin < 3
  error('zor:badArgument', 'eegplugin_zor: called by EEGLAB with the figure, trystrs and catchstrs');
end
menu = findobj(fig, 'tag', 'import data');
callback = [trystrs.no_check '[EEG, LASTCOM] = pop_zor_fif;' catchstrs.new_and_hist];
uimenu(menu, 'label', 'From a FIFF file (zor_core)', 'callback', callback, ...
       'tag', 'zor_fif', 'separator', 'on');
end
