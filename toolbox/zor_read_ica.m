function ica = zor_read_ica(filename)
% ZOR_READ_ICA  An ICA solution saved by MNE (-ica.fif).
%   ica = zor_read_ica(filename) reads the ICA solution of the file (also
%   gzipped) as mne.preprocessing.read_ica(filename) restores it, into a
%   struct whose fields are named as MNE's attributes. Attributes MNE keeps
%   as integers are int64 (so that zor_write_ica writes them back as
%   integers), the others double; component indices are 1-based.
%     ch_names            1 x n cell: the channels the ICA was fitted on
%     n_components_       int64: the ICA components
%     n_pca_components    int64, a double fraction, or [] (None)
%     pca_components_     p x n: the PCA components, one a row
%     pca_mean_           1 x n: the channel means removed before the PCA
%     pca_explained_variance_  1 x p
%     mixing_matrix_      the pseudo-inverse of the unmixing matrix, as MNE
%                         computes it
%     unmixing_matrix_    n_components_ x n_components_
%     pre_whitener_       n x 1 (the scale of each channel) or n x n (the
%                         whitener of a noise covariance)
%     exclude             1 x k int64: the excluded components (1-based)
%     info                the measurement info (zor_read_info's struct), or
%                         [] when the file holds none
%     method              'fastica', 'infomax' or 'picard'
%     fit_params          m x 2 cell: parameter names and values
%     n_samples_          int64: the samples of the fit
%     labels_             m x 2 cell: label (such as 'eog/0/EOG 061') and
%                         its components (1 x j int64, 1-based)
%     current_fit         'raw', 'epochs' or 'unfitted'
%     noise_cov           'Covariance' when a noise covariance whitened the
%                         data, else [] (MNE keeps only the name)
%     n_components        int64, a double fraction, or []
%     n_iter_             int64: the iterations of the fit
%     allow_ref_meg       as stored (MNE stores the flag as the integer 0/1)
%     max_pca_components  int64 or [] (MNE's _max_pca_components)
%     reject_             m x 2 cell: the rejection limits of the fit by
%                         channel type, or [] (None)
%   In fit_params and reject_, JSON values come as MNE has them: integers
%   int64, other numbers double, true/false logical, null [], text char,
%   nested objects m x 2 cells and lists m x 1 cells.
%   Errors (identifiers): zor:fileNotFound, zor:notFiff, zor:truncated,
%   zor:badStructure (a part missing, matrices whose shapes disagree, an
%   excluded component that is not one, parameter text that is not MNE's
%   JSON, labels_ that are not lists of component numbers), zor:wrongKind (a file without an ICA solution: the message says
%   what it holds).
%
%   Example:
%     ica = zor_read_ica('sample-ica.fif');
%     raw = zor_raw_open('sample_raw.fif');
%     clean = zor_apply_ica(ica, raw, 'first', 1, 'last', 1000);
%
%   See also ZOR_APPLY_ICA, ZOR_WRITE_ICA, ZOR_READ_INFO.

% The engine opens and decodes the file in one call (fiff_engine 'load');
% the attributes are made from its pieces as read_ica makes them.
try
  [v, w] = fiff_engine('load', 'ica', filename);
catch err
  base_engine_error(err, filename);
end
if ~isempty(w)
  base_engine_warn(w, filename);
end
init = ica_params(v.interface);
misc = ica_params(v.misc);
info = v.info;
if ~isempty(info)
  info = info_transforms(info, v.invert_dev_head, v.make_dev_ctf);
end
nc = int64(size(v.unmixing, 1));
ica = struct();
ica.ch_names = v.ch_names;
ica.n_components_ = nc;
ica.n_pca_components = param(init, 'n_pca_components', []);
ica.pca_components_ = v.pca_components;
ica.pca_mean_ = v.pca_mean;
ica.pca_explained_variance_ = v.pca_explained_var;
ica.mixing_matrix_ = pinv(v.unmixing);
ica.unmixing_matrix_ = v.unmixing;
ica.pre_whitener_ = v.whitener;
ica.exclude = int64(v.exclude) + 1;
ica.info = info;
ica.method = param(misc, 'method', 'fastica');
ica.fit_params = param(misc, 'fit_params', cell(0, 2));
ica.n_samples_ = param(misc, 'n_samples_', []);
labels = param(misc, 'labels_', []);
if ~labels_ok(labels)
  base_fail('badStructure', filename, 'the ICA''s labels_ are not an object of lists of component numbers');
end
ica.labels_ = ica_labels(labels, 1);
ica.current_fit = param(init, 'current_fit', 'unfitted');
ica.noise_cov = param(init, 'noise_cov', []);
ica.n_components = param(init, 'n_components', []);
ica.n_iter_ = param(misc, 'n_iter_', []);
ica.allow_ref_meg = param(init, 'allow_ref_meg', false);
ica.max_pca_components = param(init, 'max_pca_components', []);
ica.reject_ = [];
if ~isempty(v.reject)
  ica.reject_ = ica_value(v.reject);
end
end

function ok = labels_ok(labels)
% labels_ as MNE writes it: null, or an object whose values are lists of
% integers.
ok = isnumeric(labels) && isempty(labels);
if iscell(labels) && size(labels, 2) == 2
  ok = true;
  for k = 1:size(labels, 1)
    x = labels{k, 2};
    ok = ok && iscell(x) && size(x, 2) <= 1 && all(cellfun(@(e) isa(e, 'int64') && isscalar(e), x(:)));
  end
end
end

function p = ica_params(c)
% The parameters of a decoded "key:<json>;..." text: key and host value.
p = c;
for k = 1:size(c, 1)
  p{k, 2} = ica_value(c{k, 2});
end
end

function v = param(p, key, dflt)
% The value of `key`, the default when the text lacks it (as MNE's
% ICA() defaults stand).
v = dflt;
for k = 1:size(p, 1)
  if strcmp(p{k, 1}, key)
    v = p{k, 2};
  end
end
end
