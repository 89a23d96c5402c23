function what = check_holds(f)
% CHECK_HOLDS  What the file of F holds, in words, for the messages of
%   readers given a file of another kind: the first match in the order
%   below, which puts containers (a forward solution holds source spaces, an
%   epochs file a measurement info) before what they contain.
K = base_kinds();
B = K.block;
kinds = {B.mne_forward_solution, 'a forward solution'; B.mne_inverse_solution, 'an inverse operator'; ...
         B.mne_source_space, 'source spaces'; B.bem, 'BEM surfaces'; B.mne_epochs, 'epochs'; ...
         B.epochs_old, 'epochs'; B.evoked, 'evoked data'; B.raw_data, 'a raw recording'; ...
         B.continuous_data, 'a raw recording'; B.ias_raw_data, 'a raw recording'; ...
         B.mne_cov, 'a covariance matrix'; B.mne_events, 'an event list'; ...
         B.meas_info, 'a measurement info'; B.proj, 'projectors'; B.mne_ica, 'an ICA decomposition'; ...
         B.mne_morph_map, 'a morph map'};
for r = 1:size(kinds, 1)
  if any(f.blk.kind == kinds{r, 1})
    what = kinds{r, 2};
    return;
  end
end
if any(f.kind == K.tag.coord_trans)
  what = 'a coordinate transformation';
elseif isempty(f.blk.kind)
  what = 'no blocks';
else
  what = sprintf('blocks of kind %s only', mat2str(unique(f.blk.kind)));
end
end
